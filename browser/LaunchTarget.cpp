/*
 * Maps a point to the mail or web address drawn there. The view mode picks the test: Select View
 * has one line whose meaning depends on the group's current field, while the Web page has a table
 * of fixed areas. Both paths end in targetFor, which reads the contact's property and turns an
 * empty one into no target.
 */
#include "browser/LaunchTarget.h"

#include "browser/DetailDrawing.h"
#include "browser/Selection.h"
#include "data/FieldCatalogue.h"

#include <array>
#include <cstdint>

namespace {

// A half-open pixel range: low included, high excluded.
struct Span
{
    int low;
    int high;

    bool contains(int value) const { return value >= low && value < high; }
};

// Only the vertical extent is kept per area; the horizontal one is common to the table and is
// tested once, before the search.
struct Area
{
    Span y;
    LaunchKind kind;
    std::uint16_t ident; // the property holding the address
};

constexpr Span SelectViewX{49, 240};
constexpr Span SelectViewWebLineY{210, 224};
constexpr Span PageViewX{50, 240};

// The Web page's areas, in the order they are tested.
constexpr std::array<Area, 4> WebPageAreas{{
    {{238, 266}, LaunchKind::Web, PropId::WebPage},
    {{168, 182}, LaunchKind::Mail, PropId::Email1},
    {{185, 199}, LaunchKind::Mail, PropId::Email2},
    {{204, 218}, LaunchKind::Mail, PropId::Email3},
}};

// The target for the address in `ident`; kind None when the address is empty.
LaunchTarget targetFor(LaunchKind kind, std::uint16_t ident, const CurrentContact &contact)
{
    const QString address = contact.text(ident);
    if (address.isEmpty())
        return {};
    return {kind, address};
}

LaunchTarget selectViewTarget(const QString &webField, const CurrentContact &contact)
{
    // Compared exactly, with the keys that cycleOrder lists for the Web group; another key falls
    // through to no target.
    if (webField == u"Web")
        return targetFor(LaunchKind::Web, PropId::WebPage, contact);
    if (webField == u"Email1")
        return targetFor(LaunchKind::Mail, PropId::Email1, contact);
    if (webField == u"Email2")
        return targetFor(LaunchKind::Mail, PropId::Email2, contact);
    if (webField == u"Email3")
        return targetFor(LaunchKind::Mail, PropId::Email3, contact);
    return {};
}

} // namespace

LaunchTarget launchTargetAt(QPoint point, ViewMode viewMode, int pageTab, const QString &webField,
                            const CurrentContact &contact)
{
    // Each path in this branch returns, so pageTab has no effect in Select View.
    if (viewMode == ViewMode::Select) {
        if (SelectViewX.contains(point.x()) && SelectViewWebLineY.contains(point.y()))
            return selectViewTarget(webField, contact);
        return {};
    }
    if (viewMode == ViewMode::Page && pageTab == WebPageTab && PageViewX.contains(point.x())) {
        // The areas do not overlap, so at most one matches. At y 190 it is the second e-mail
        // address; y 183 lies in the gap between two areas and gives nothing.
        for (const Area &area : WebPageAreas) {
            if (area.y.contains(point.y()))
                return targetFor(area.kind, area.ident, contact);
        }
    }
    return {};
}
