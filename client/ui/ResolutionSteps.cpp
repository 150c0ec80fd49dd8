/*
 * Parses resolution texts such as "1024x768", checks them, and inserts them into or finds them in
 * a sorted list. Validation and sorting both cut the text with pieces and read the parts with the
 * strict toInt, while GetResolutionStepSize reads just the leading numbers. Insertion neither
 * validates nor looks for duplicates, so a caller that needs those rules kept runs both checks
 * first. Apart from the constant built-in list no state is kept; the caller owns the list it
 * passes in.
 */
#include "ResolutionSteps.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// The non-empty pieces of step between "x"s.
std::vector<std::string> pieces(const std::string& step)
{
    std::vector<std::string> result;
    size_t start = 0;
    while (start <= step.size()) {
        size_t end = step.find('x', start);
        if (end == std::string::npos)
            end = step.size();
        // Skips empty pieces: "1024xx768" still gives two, and "x768" gives just "768".
        if (end > start)
            result.push_back(step.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

// The whole piece as a decimal int: optional sign, digits, then only blanks.
bool toInt(const std::string& piece, int& value)
{
    if (piece.empty() || piece[0] == ' ' || piece[0] == '\t')
        return false;
    const char* begin = piece.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE would
    // reject a good number.
    errno = 0;
    const long number = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || number < INT_MIN || number > INT_MAX)
        return false;
    for (const char* rest = end; *rest; ++rest)
        if (*rest != ' ' && *rest != '\t')
            return false;
    value = static_cast<int>(number);
    return true;
}

// Width and height of a valid step (its first two pieces).
void sizeOf(const std::string& step, int& width, int& height)
{
    const std::vector<std::string> parts = pieces(step);
    width = height = 0;
    if (parts.size() > 0)
        toInt(parts[0], width);
    if (parts.size() > 1)
        toInt(parts[1], height);
}

// Unlike toInt this ignores what follows the number: "768x16" gives 768. Text without a number, or
// a number outside int, gives 0.
int leadingNumber(const char* text)
{
    errno = 0;
    const long number = std::strtol(text, nullptr, 10);
    if (errno == ERANGE || number < INT_MIN || number > INT_MAX)
        return 0;
    return static_cast<int>(number);
}

} // namespace

const ResolutionStepList& BuiltInResolutionSteps()
{
    static const ResolutionStepList steps = {"640x480",   "800x600",   "1024x768",  "1152x864",
                                             "1280x960",  "1280x1024", "1600x1000", "1600x1024",
                                             "1600x1200", "1920x1024", "1920x1200"};
    return steps;
}

bool ValidateResolutionStep(const std::string& step, std::string& reason)
{
    // The checks stop at the first failure. "x768" has the one piece "768", which is read as the
    // width, so the reason is "Missing Height". For a valid step reason is left unchanged.
    const std::vector<std::string> parts = pieces(step);
    int width = 0;
    int height = 0;
    if (parts.empty())
        reason = "Empty String";
    else if (!toInt(parts[0], width))
        reason = "Non-numeric value found";
    else if (width <= 0)
        reason = "Invalid Width (width <= 0)";
    else if (parts.size() < 2)
        reason = "Missing Height";
    else if (!toInt(parts[1], height))
        reason = "Non-numeric value found";
    else if (height <= 0)
        reason = "Invalid Height (height <= 0)";
    else
        return false;
    return true;
}

bool IsDuplicateResolutionStep(const ResolutionStepList& steps, const std::string& step, std::string& reason)
{
    for (const std::string& existing : steps) {
        if (existing == step) {
            reason = "Duplicate Resolution";
            return true;
        }
    }
    return false;
}

void InsertResolutionStep(ResolutionStepList& steps, const std::string& step)
{
    int width = 0, height = 0;
    sizeOf(step, width, height);
    bool passedSameWidth = false;
    for (auto it = steps.begin(); it != steps.end(); ++it) {
        int w = 0, h = 0;
        sizeOf(*it, w, h);
        // Until a step of the same width has been passed, the new one goes before the first
        // greater step; after that, before the next greater height or other width. In the built-in
        // list 1280x1000 passes 1280x960 and lands before 1280x1024.
        const bool insertHere =
            passedSameWidth ? (w != width || h > height) : (width < w || (width == w && height < h));
        if (insertHere) {
            steps.insert(it, step);
            return;
        }
        if (width == w)
            passedSameWidth = true;
    }
    steps.push_back(step);
}

void GetResolutionStepSize(const std::string& step, int* width, int* height)
{
    *width = leadingNumber(step.c_str());
    const size_t x = step.find('x');
    *height = x == std::string::npos ? 0 : leadingNumber(step.c_str() + x + 1);
}

void FindResolutionStep(const ResolutionStepList& steps, int width, int height, int& index)
{
    // The caller presets index to a value that means "not found". With the built-in steps, 1024
    // and 768 give 2.
    const std::string text = std::to_string(width) + "x" + std::to_string(height);
    for (size_t i = 0; i < steps.size(); ++i) {
        if (text.find(steps[i]) != std::string::npos) {
            index = static_cast<int>(i);
            return;
        }
    }
}

std::string ColorDepthItemText(int displayDepth, int policyDepth)
{
    std::string item;
    // Each later test overwrites the item, so the deepest match stays: display 24 and policy 16
    // end at "16-bit (Medium)".
    if (displayDepth > 7 && policyDepth > 7)
        item = "8-bit (Low)";
    if (displayDepth > 15 && policyDepth > 15)
        item = "16-bit (Medium)";
    if (displayDepth > 23 && policyDepth > 23)
        item = "24-bit (High)";
    return item;
}
