#pragma once

// Hooks for the tests of the IPP kind: the product never calls them.

// Every IPP domain is bound again on its next use.
void ResetIppBindingsForTest();
// The next Description builds its text again.
void ResetIppDescriptionForTest();
