#pragma once

// Hooks for the tests of the IPP kind: the product never calls them.

namespace velor::imaging {

// Every IPP domain is bound again on its next use.
void ResetIppBindingsForTest();
// The next Description builds its text again.
void ResetIppDescriptionForTest();

} // namespace velor::imaging
