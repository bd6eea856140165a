#pragma once

// The dictionary comes in two forms built from the same sources: the full form of the data source
// and the plug-in form, whose private group 0009 differs. The library target defines the macro of
// its form for everything that links it, so a translation unit always sees the form it links.
#if defined(VELOR_DICOM_PLUGIN_FORM) && defined(VELOR_DICOM_FULL_FORM)
#error "Both DICOM dictionary forms are defined: link dicomdict_full or dicomdict_plugin, not both"
#elif !defined(VELOR_DICOM_PLUGIN_FORM) && !defined(VELOR_DICOM_FULL_FORM)
#error "No DICOM dictionary form: link dicomdict_full or dicomdict_plugin"
#endif

// Every form-dependent declaration lives in an inline namespace of its form, so code compiled
// against one form cannot link against the other by accident.
#if defined(VELOR_DICOM_PLUGIN_FORM)
#define VELOR_DICOM_FORM PluginForm
#else
#define VELOR_DICOM_FORM FullForm
#endif
