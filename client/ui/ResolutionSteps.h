#pragma once

// The resolution steps of the login window's Display tab: texts of the form
// width "x" height (further "x" parts are kept and not read), validated,
// kept in ascending order of width, then height, and looked up for a policy's
// size. Plain functions over a list, which the application object's
// operations of the same names apply to its own steps; any thread.

#include <string>
#include <vector>

using ResolutionStepList = std::vector<std::string>;

// The eleven steps used when none is configured, in order.
const ResolutionStepList& BuiltInResolutionSteps();

// True when step is NOT a valid step; reason then names the first failed
// check: "Empty String", "Non-numeric value found", "Invalid Width (width <= 0)",
// "Missing Height", "Invalid Height (height <= 0)".
bool ValidateResolutionStep(const std::string& step, std::string& reason);
// True when steps already holds exactly step; reason is then "Duplicate Resolution".
bool IsDuplicateResolutionStep(const ResolutionStepList& steps, const std::string& step, std::string& reason);
// Inserts step after every step that is not greater than it (by width, then height).
void InsertResolutionStep(ResolutionStepList& steps, const std::string& step);
// The leading decimal numbers before and after the first "x" (strtol-like:
// "1024x768x16" gives 1024 and 768); 0 where there are none.
void GetResolutionStepSize(const std::string& step, int* width, int* height);
// index becomes that of the first step that occurs anywhere inside the text
// width "x" height; unchanged when none does.
void FindResolutionStep(const ResolutionStepList& steps, int width, int height, int& index);

// The colour-depth item for an X display of displayDepth bits and a policy of
// policyDepth bits: the deepest of "8-bit (Low)", "16-bit (Medium)" and
// "24-bit (High)" that neither exceeds; "" when either is below 8.
std::string ColorDepthItemText(int displayDepth, int policyDepth);
