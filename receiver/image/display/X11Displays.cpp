/*
 * Turns the X server's answers into a list of monitor rectangles and changes the screen mode.
 * enumerateDisplays is the hub: it picks one layout source, lets it append DisplayGeometry entries
 * and converts them to DisplayProperties. Counts, lookups by index and the window test run it
 * anew, so an index holds only while the layout stays the same. The NV-CONTROL path takes text
 * answers through two parsers, a portrait correction and, with Xinerama, a shift by the screen's
 * position. Mode changes go through activatePhysicalDisplay and affect the whole X screen.
 */
#include "X11Displays.h"

#include "Logger.h"
#include "NvControlQuery.h"
#include "StringToInt.h"
#include "X11DisplaysException.h"

#include <QX11Info>

#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>
#include <NVCtrl/NVCtrl.h>
#include <NVCtrl/NVCtrlLib.h>

#include <atomic>
#include <dlfcn.h>
#include <map>

namespace ZyrDisplayInt {

namespace {

// XRandR rotation bit of each orientation, filled before main runs.
const std::pair<int, unsigned short> toRotationArray[] = {
    {Rotate0, RR_Rotate_0}, {Rotate90, RR_Rotate_90}, {Rotate180, RR_Rotate_180},
    {Rotate270, RR_Rotate_270}};
const std::map<int, unsigned short> toRotation(std::begin(toRotationArray),
                                               std::end(toRotationArray));

// True until the first XRRFindDisplayHack call takes it; atomic, so two threads arriving together
// cannot both see true.
std::atomic<bool> needToHack{true};

// The application's X connection for one scope; never opened or closed here.
class XDisplayPointer
{
public:
    // QX11Info::display() is null when Qt does not run on X11. Throwing here means a constructed
    // object has a non-null pointer, so users of get() need no check.
    XDisplayPointer() : m_display(QX11Info::display())
    {
        if (!m_display)
            throw X11DisplaysException("XDisplayPointer::XDisplayPointer: Could not open display");
    }
    XDisplayPointer(const XDisplayPointer&) = delete;
    XDisplayPointer& operator=(const XDisplayPointer&) = delete;
    // Only forgets the pointer: the connection is Qt's, and nested scopes share it.
    ~XDisplayPointer() { m_display = nullptr; }

    Display* get() const { return m_display; }

private:
    Display* m_display;
};

bool hasExtension(Display* display, const char* name)
{
    int opcode = 0, event = 0, error = 0;
    return XQueryExtension(display, name, &opcode, &event, &error) == True;
}

// Cuts text at any of the separators, dropping empty pieces.
std::vector<std::string> pieces(const std::string& text, const char* separators)
{
    std::vector<std::string> out;
    std::string::size_type start = 0;
    // Admits start == size, where the piece is empty and start moves past the end, which stops the
    // loop. "1920x1080+0+0" cut at "x+," gives 1920, 1080, 0 and 0.
    while (start <= text.size()) {
        std::string::size_type end = text.find_first_of(separators, start);
        if (end == std::string::npos)
            end = text.size();
        // Adjacent separators add no piece; the parsers below rely on this for their fixed
        // indices.
        if (end > start)
            out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// NV-CONTROL answers from the X server through libXNVCtrl.
class XNvControlQuery final : public NvControlQuery
{
public:
    explicit XNvControlQuery(Display* display) : m_display(display) {}

    bool screenCount(int& count) const override
    {
        return XNVCTRLQueryTargetCount(m_display, NV_CTRL_TARGET_TYPE_X_SCREEN, &count) == True;
    }
    bool intAttribute(int attribute, int& value) const override
    {
        return XNVCTRLQueryAttribute(m_display, 0, 0, static_cast<unsigned int>(attribute),
                                     &value) == True;
    }
    bool stringAttribute(int screen, int attribute, std::string& text) const override
    {
        char* answer = nullptr;
        if (XNVCTRLQueryStringAttribute(m_display, screen, 0, static_cast<unsigned int>(attribute),
                                        &answer) != True)
            return false;
        text = answer ? answer : "";
        // The library allocates the string and leaves its release to the caller, here after the
        // copy into text.
        if (answer)
            XFree(answer);
        return true;
    }

private:
    Display* m_display;
};

} // namespace

void XRRFindDisplayHack(_XDisplay* display)
{
    if (!needToHack.exchange(false))
        return;
    // A null name gives a handle for the running program, so the lookup covers it and the
    // libraries loaded with it.
    void* self = dlopen(nullptr, RTLD_LAZY);
    if (!self)
        return;
    using FindDisplay = void* (*)(Display*);
    void* symbol = dlsym(self, "XRRFindDisplay");
    if (symbol) {
        ZLOG_DEBUG("XRRFindDisplayHack calling pointer: " << symbol);
        reinterpret_cast<FindDisplay>(symbol)(display);
    }
    dlclose(self);
}

void X11Displays::throwOnCondition(bool condition, const std::string& message) const
{
    if (condition)
        throw X11DisplaysException(message);
}

int X11Displays::getNumPhysicalDisplays() const
{
    DisplayPropertiesList list;
    enumerateDisplays(list);
    return static_cast<int>(list.size());
}

// enumerateDisplays marks its entries active, so this equals the total and the inactive count is
// constantly 0.
int X11Displays::getNumActivePhysicalDisplays() const { return getNumPhysicalDisplays(); }

int X11Displays::getNumDeactivePhysicalDisplays() const { return 0; }

int X11Displays::getVirtualDisplayWidth() const
{
    XDisplayPointer display;
    return XDisplayWidth(display.get(), 0);
}

int X11Displays::getVirtualDisplayHeight() const
{
    XDisplayPointer display;
    return XDisplayHeight(display.get(), 0);
}

int X11Displays::getVirtualDisplayXoffset() const { return 0; }

int X11Displays::getVirtualDisplayYoffset() const { return 0; }

bool X11Displays::isCompositionEnabled(wchar_t*) const { return false; }

DisplayProperties X11Displays::getPhysicalDisplayProperties(int index) const
{
    DisplayPropertiesList list;
    enumerateDisplays(list);
    throwOnCondition(index < 0 || index >= static_cast<int>(list.size()),
                     "X11Displays::getPhysicalDisplayProperties: screen index out of range");
    return list[static_cast<size_t>(index)];
}

void X11Displays::setPhysicalDisplayProperties(int index, const DisplayProperties& properties)
{
    try {
        // Only size and orientation take effect: activatePhysicalDisplay ignores the position and
        // accepts index 0 alone.
        if (properties.active) {
            activatePhysicalDisplay(index, properties.x, properties.y, properties.width,
                                    properties.height, properties.orientation);
        } else {
            throwOnCondition(true, "X11Displays::setPhysicalDisplayProperties : cannot "
                                   "deactivate display on Linux");
        }
    } catch (const X11DisplaysException& e) {
        ZLOG_ERROR("X11Displays::setPhysicalDisplayProperties: " << ZyrUtilities::utf8(e.what()));
        throw;
    }
}

DisplayProperties X11Displays::getActivePhysicalDisplayProperties(int index) const
{
    return getPhysicalDisplayProperties(index);
}

DisplayPropertiesList X11Displays::getDisplays() const
{
    DisplayPropertiesList list;
    enumerateDisplays(list);
    return list;
}

void X11Displays::setDisplays(const DisplayPropertiesList& displays)
{
    // Applied in list order without rollback: when one entry throws, those before it stay applied
    // and the rest are not tried.
    for (size_t i = 0; i < displays.size(); ++i)
        setPhysicalDisplayProperties(static_cast<int>(i), displays[i]);
}

// Does nothing and reports no error, whereas setPhysicalDisplayProperties throws for an inactive
// display.
void X11Displays::deactivatePhysicalDisplay(int) {}

void X11Displays::activatePhysicalDisplay(int index, int, int, int width, int height,
                                          DisplayOrientation orientation)
{
    {
        XDisplayPointer display;
        throwOnCondition(!hasExtension(display.get(), "RANDR") || index != 0,
                         "X11Displays::activatePhysicalDisplay : RandR no active or invalid "
                         "display index (not 0)");
    }
    XDisplayPointer display;
    Display* dpy = display.get();
    XRRFindDisplayHack(dpy);

    Window root = XRootWindow(dpy, XDefaultScreen(dpy));
    XRRScreenConfiguration* config = XRRGetScreenInfo(dpy, root);
    throwOnCondition(!config, "X11Displays::activatePhysicalDisplay: XRRGetScreenInfo failed");
    // Frees the configuration on the early return and on the throws below as well. It is created
    // after the null check, so there is a configuration to free.
    struct ConfigRelease
    {
        XRRScreenConfiguration* config;
        ~ConfigRelease() { XRRFreeScreenConfigInfo(config); }
    } release{config};

    int count = 0;
    // The table is part of config: it is not freed separately and is valid until release runs.
    XRRScreenSize* sizes = XRRConfigSizes(config, &count);
    throwOnCondition(!sizes, "X11Displays::activatePhysicalDisplay: XRRConfigSizes failed");
    int sizeIndex = -1;
    for (int i = 0; i < count; ++i) {
        // XRRSetScreenConfig takes a table index, not a size. With 1920x1080 and then 1280x720 in
        // the table, a request for 1280x720 gives index 1.
        if (sizes[i].width == width && sizes[i].height == height) {
            sizeIndex = i;
            break;
        }
    }
    // An unlisted size is no error: the mode stays as it is and the caller gets no exception.
    if (sizeIndex < 0)
        return;
    // An orientation outside the table keeps the screen unrotated.
    auto rotation = toRotation.find(orientation);
    Rotation r = rotation != toRotation.end() ? rotation->second : RR_Rotate_0;
    Status status = XRRSetScreenConfig(dpy, config, root, sizeIndex, r, CurrentTime);
    // Here 0 is RRSetConfigSuccess, unlike the many Xlib calls where 0 means failure.
    throwOnCondition(status != 0, " X11Displays::activatePhysicalDisplay: XRRSetScreenConfig failed");
    ZLOG_DEBUG("X11Displays::activatePhysicalDisplay; XRRSetScreenConfig succeeded : "
               << width << "x" << height);
}

// Tests whether the display lies wholly inside the window, edges included. With a window at x 0
// and width 1920, a display from 0 to 1920 passes, while one from 1920 to 3200 fails on its right
// edge. An index out of range gives false, where getPhysicalDisplayProperties throws.
bool X11Displays::isActivePhysicalDisplayInWindow(int index, int x, int y, int width,
                                                  int height) const
{
    DisplayPropertiesList list;
    enumerateDisplays(list);
    if (index < 0 || index >= static_cast<int>(list.size()))
        return false;
    const DisplayProperties& d = list[static_cast<size_t>(index)];
    // 64-bit sums: a window or display near the int limits cannot wrap around.
    auto within = [](int64_t lo, int64_t v, int64_t hi) { return lo <= v && v <= hi; };
    int64_t right = int64_t{x} + width;
    int64_t bottom = int64_t{y} + height;
    return within(x, d.x, right) && within(x, int64_t{d.x} + d.width, right) &&
           within(y, d.y, bottom) && within(y, int64_t{d.y} + d.height, bottom);
}

void X11Displays::enumerateDisplays(DisplayPropertiesList& out) const
{
    out.clear();
    GeometryList geometries;
    {
        XDisplayPointer display;
        Display* dpy = display.get();
        // The choice is final: when the chosen query throws, the next source is not tried.
        if (XNVCTRLIsNvScreen(dpy, XDefaultScreen(dpy)))
            queryNvLayoutFromServer(geometries);
        else if (isXineramaEnabled())
            queryXineramaLayoutFromServer(geometries);
        else
            queryLayoutFromServer(geometries);
    }
    for (const DisplayGeometry& g : geometries) {
        DisplayProperties p;
        p.x = g.x;
        p.y = g.y;
        p.width = g.width;
        p.height = g.height;
        p.active = true;
        out.push_back(p);
    }
}

void X11Displays::queryLayoutFromServer(GeometryList& out) const
{
    XDisplayPointer display;
    out.push_back({0, 0, XDisplayWidth(display.get(), 0), XDisplayHeight(display.get(), 0)});
}

void X11Displays::queryXineramaLayoutFromServer(GeometryList& out) const
{
    XDisplayPointer display;
    int count = 0;
    XineramaScreenInfo* screens = XineramaQueryScreens(display.get(), &count);
    for (int i = 0; screens && i < count; ++i)
        out.push_back({screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height});
    if (screens)
        XFree(screens);
}

bool X11Displays::isXineramaEnabled() const
{
    XDisplayPointer display;
    Display* dpy = display.get();
    // A server can offer Xinerama while it is switched off, and the layout query would then list
    // nothing, so presence alone is not enough.
    if (!hasExtension(dpy, "XINERAMA"))
        return false;
    int major = 0, minor = 0;
    if (!XineramaQueryVersion(dpy, &major, &minor))
        return false;
    return XineramaIsActive(dpy) == True;
}

bool X11Displays::isXrandrEnabled() const
{
    XDisplayPointer display;
    return hasExtension(display.get(), "RANDR");
}

bool X11Displays::isNvControlEnabled() const
{
    XDisplayPointer display;
    return XNVCTRLIsNvScreen(display.get(), XDefaultScreen(display.get())) != False;
}

void X11Displays::queryNvLayoutFromServer(GeometryList& out) const
{
    XDisplayPointer display;
    queryNvLayout(XNvControlQuery(display.get()), out);
}

void X11Displays::queryNvLayout(const NvControlQuery& nv, GeometryList& out) const
{
    int count = 0;
    throwOnCondition(!nv.screenCount(count) || count <= 0,
                     "X11Displays::queryNvLayoutFromServer: no X screens");
    int xinerama = 0;
    throwOnCondition(!nv.intAttribute(NvControlQuery::kXinerama, xinerama),
                     "X11Displays::queryNvLayoutFromServer: XNVCTRLQueryAttribute failed");
    int screens = xinerama != 0 ? count : 1;
    // Collected here and appended at the end, so a throw at a later screen leaves out as it was.
    GeometryList result;
    for (int i = 0; i < screens; ++i) {
        std::string metaMode;
        throwOnCondition(!nv.stringAttribute(i, NvControlQuery::kCurrentMetaMode, metaMode),
                         "X11Displays::queryNvLayoutFromServer: XNVCTRLQueryStringAttribute failed");
        GeometryList list;
        parseNvMetaMode(metaMode, list);
        if (xinerama != 1) {
            DisplayGeometry screen{0, 0, getVirtualDisplayWidth(), getVirtualDisplayHeight()};
            adjustForPortraitMode(list, screen);
        } else {
            std::string info;
            throwOnCondition(
                !nv.stringAttribute(i, NvControlQuery::kXineramaScreenInfo, info),
                "X11Displays::queryNvLayoutFromServer: XNVCTRLQueryStringAttribute failed");
            DisplayGeometry screen;
            parseNvXineramaScreenInfo(info, screen);
            // Done before the shift, because turning swaps x and y and would swap the screen's
            // position too. A monitor at x 1280 on a screen at x 1920 ends at 3200.
            adjustForPortraitMode(list, screen);
            for (DisplayGeometry& g : list) {
                g.x += screen.x;
                g.y += screen.y;
            }
        }
        result.insert(result.end(), list.begin(), list.end());
    }
    out.insert(out.end(), result.begin(), result.end());
}

void X11Displays::parseNvMetaMode(const std::string& metaMode, GeometryList& out) const
{
    // Piece 0, the text before the first @, is skipped; a later piece starts with size and
    // position. "DPY-0: 1920x1080 @1920x1080 +0+0" leaves "1920x1080 +0+0", cut to 1920, 1080, 0
    // and 0. Parts after the fourth, such as the start of the next monitor's entry, are ignored.
    std::vector<std::string> modes = pieces(metaMode, "@");
    throwOnCondition(modes.empty(), "X11Displays::parseNvMetaMode: no screen in metaMode");
    StringToInt number;
    GeometryList found;
    for (size_t i = 1; i < modes.size(); ++i) {
        std::vector<std::string> parts = pieces(modes[i], "x+,");
        throwOnCondition(parts.size() < 4, "X11Displays::parseNvMetaMode: no screen in Mode string");
        DisplayGeometry g;
        g.width = number.getInt(parts[0]);
        g.height = number.getInt(parts[1]);
        g.x = number.getInt(parts[2]);
        g.y = number.getInt(parts[3]);
        found.push_back(g);
    }
    out.insert(out.end(), found.begin(), found.end());
}

void X11Displays::parseNvXineramaScreenInfo(const std::string& info, DisplayGeometry& screen) const
{
    std::vector<std::string> parts = pieces(info, "=,");
    // Names and values alternate: "x=0, y=0, width=1920, height=1080" gives eight pieces with the
    // values at 1, 3, 5 and 7. Values are taken by place; the names are not checked.
    throwOnCondition(parts.size() <= 7,
                     "X11Displays::parseNvXineramaScreenInfo: Invalid NvXinerama info string");
    StringToInt number;
    screen.x = number.getInt(parts[1]);
    screen.y = number.getInt(parts[3]);
    screen.width = number.getInt(parts[5]);
    screen.height = number.getInt(parts[7]);
}

void X11Displays::adjustForPortraitMode(GeometryList& list, const DisplayGeometry& screen) const
{
    if (list.empty())
        return;
    DisplayGeometry e = findEnclosingGeometry(list);
    if (e.width <= screen.width && e.height <= screen.height)
        return;
    GeometryList turned;
    // The order is reversed too, so monitor indices change when the turned list is taken. A
    // 1920x1080 monitor on a 1080x1920 screen is too wide; turned it fits and replaces the list.
    // If the turned list does not fit either, the original stays.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        turned.push_back(transposeGeometry(*it));
    DisplayGeometry t = findEnclosingGeometry(turned);
    if (t.width <= screen.width && t.height <= screen.height)
        list = turned;
}

X11Displays::DisplayGeometry X11Displays::transposeGeometry(const DisplayGeometry& g) const
{
    // Mirrors at the diagonal: monitors side by side become stacked, and doing it twice gives the
    // original.
    return {g.y, g.x, g.height, g.width};
}

X11Displays::DisplayGeometry X11Displays::findEnclosingGeometry(const GeometryList& list) const
{
    if (list.empty())
        return {};
    // Edges are summed in 64 bits, as x + width can exceed an int32_t. The size counts from the
    // leftmost and topmost edges: monitors from 100 to 1380 and 1380 to 2660 give width 2560.
    int64_t minX = list[0].x, minY = list[0].y;
    int64_t maxX = int64_t{list[0].x} + list[0].width;
    int64_t maxY = int64_t{list[0].y} + list[0].height;
    for (const DisplayGeometry& g : list) {
        minX = std::min<int64_t>(minX, g.x);
        minY = std::min<int64_t>(minY, g.y);
        maxX = std::max<int64_t>(maxX, int64_t{g.x} + g.width);
        maxY = std::max<int64_t>(maxY, int64_t{g.y} + g.height);
    }
    return {0, 0, static_cast<int32_t>(maxX - minX), static_cast<int32_t>(maxY - minY)};
}

} // namespace ZyrDisplayInt
