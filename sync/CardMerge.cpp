#include "sync/CardMerge.h"

#include "data/ContactUid.h"
#include "data/FileAs.h"
#include "data/OleDate.h"
#include "data/RecordView.h"
#include "data/vcard/CardExtras.h"
#include "filters/ContactExchange.h"

#include <QVarLengthArray>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace carddav {

namespace {

using Property = RecordView::Property;
using vcard::CardExtras;
using vcard::KeptProperty;
using vcard::Slot;

// Which version of one property the merge takes, and whether the two sides
// changed it differently.
enum class Side { Server, Local };
struct Pick
{
    Side side = Side::Server;
    bool conflict = false;
};

// The three-way rule for one property; a null pointer is a property the
// version lacks, `base` is null also when there is no base (`haveBase`
// false). `same` compares two versions, null ones included.
template<typename T, typename Same>
Pick pick(bool haveBase, const T *base, const T *local, const T *server, Same same)
{
    if (same(local, server))
        return {Side::Server, false};
    if (!haveBase) {
        if (!local)
            return {Side::Server, false};
        if (!server)
            return {Side::Local, false};
        return {Side::Server, true};
    }
    if (same(local, base))
        return {Side::Server, false};
    if (same(server, base))
        return {Side::Local, false};
    // Both changed it. A change beats a removal: the changed version stays.
    if (!local)
        return {Side::Server, false};
    if (!server)
        return {Side::Local, false};
    return {Side::Server, true};
}

template<typename T>
bool sameValue(const T *a, const T *b)
{
    return a && b ? *a == *b : a == b;
}

bool sameProperty(const Property *a, const Property *b)
{
    if (!a || !b)
        return a == b;
    return a->type == b->type && a->value == b->value;
}

// What a card carries of a property: nothing (null) for a field that writes
// nothing into a card (an empty text, no date, an empty note), which is the
// same as no property. The editor gives an edited contact every field it
// shows, empty ones and "no date" too; those are no change against a card
// that lacks them. An empty file-as name is written (filed under nothing),
// and properties that travel whole in X-TELVANE-RECORD (the view
// preference, other programs' properties) carry even an empty value.
const Property *carried(const Property *p)
{
    if (!p || p->ident == PropId::FileAs || p->ident == PropId::ViewPreference)
        return p;
    if (!propertyInfo(p->ident) && p->ident != PropId::Categories && p->ident != PropId::Uid)
        return p;
    switch (p->type) {
    case PropType::Text: return p->value.isEmpty() ? nullptr : p;
    case PropType::FileTime: {
        if (p->value.size() != 8)
            return nullptr;
        const auto ticks = qFromLittleEndian<qint64>(p->value.data());
        return ticks < 0 || ticks >= NoDateFileTime ? nullptr : p;
    }
    case PropType::Blob: return p->value.isEmpty() || p->value == QByteArrayView("\0", 1) ? nullptr : p;
    }
    return p;
}

// Orders properties by ident, then type, then value, so that two sets of
// properties compare in one pass.
bool propertyBefore(const Property &a, const Property &b)
{
    if (a.ident != b.ident)
        return a.ident < b.ident;
    if (a.type != b.type)
        return a.type < b.type;
    return std::lexicographical_compare(a.value.begin(), a.value.end(), b.value.begin(), b.value.end());
}

// The properties of a record by ident: the first of each ident, as every
// reader of a record takes it.
class Properties final
{
public:
    explicit Properties(const ContactRecord &record)
    {
        record.view().visit([this](const Property &property) {
            m_byIdent.push_back(property);
            return true;
        });
        std::stable_sort(m_byIdent.begin(), m_byIdent.end(),
                         [](const Property &a, const Property &b) { return a.ident < b.ident; });
        m_byIdent.erase(std::unique(m_byIdent.begin(), m_byIdent.end(),
                                    [](const Property &a, const Property &b) { return a.ident == b.ident; }),
                        m_byIdent.end());
    }

    const Property *find(std::uint16_t ident) const
    {
        const auto at = std::lower_bound(m_byIdent.begin(), m_byIdent.end(), ident,
                                         [](const Property &p, std::uint16_t wanted) { return p.ident < wanted; });
        return at != m_byIdent.end() && at->ident == ident ? &*at : nullptr;
    }
    const std::vector<Property> &all() const { return m_byIdent; }

private:
    std::vector<Property> m_byIdent;
};

// --- the card's extras -------------------------------------------------------

// The slots whose kept properties are a field's own form (N, TEL;TYPE=HOME...):
// those of one slot merge as one property, so that a field's form goes with
// it, and two forms of one field from the two sides never stand side by side
// in a card (they would fill another field when the card is read).
bool isFieldSlot(Slot slot) { return slot != Slot::None && slot != Slot::Extension; }

// A pure extra or another program's property, known by its slot, name and
// group, and its place among the kept properties with those three.
struct KeptKey
{
    Slot slot = Slot::None;
    QString name;
    QString group; // case-folded: groups compare case-insensitively
    int place = 0;
    bool operator==(const KeptKey &) const = default;
};

struct KeyedKept
{
    KeptKey key;
    const KeptProperty *kept;
};

// One version's extras, split as the merge takes them.
struct SplitExtras
{
    std::array<QList<KeptProperty>, vcard::SlotCount> bySlot; // the field slots' forms, in order
    std::vector<KeyedKept> loose;                             // the rest, in card order

    const KeptProperty *find(const KeptKey &key) const
    {
        const auto at = std::find_if(loose.begin(), loose.end(), [&key](const KeyedKept &k) { return k.key == key; });
        return at != loose.end() ? at->kept : nullptr;
    }
};

SplitExtras split(const CardExtras &extras)
{
    SplitExtras out;
    for (const KeptProperty &kept : extras.kept) {
        if (isFieldSlot(kept.slot)) {
            out.bySlot[int(kept.slot)].append(kept);
            continue;
        }
        KeptKey key{kept.slot, kept.property.name, kept.property.group.toLower(), 0};
        for (const KeyedKept &earlier : out.loose)
            if (earlier.key.slot == key.slot && earlier.key.name == key.name && earlier.key.group == key.group)
                ++key.place;
        out.loose.push_back({std::move(key), &kept});
    }
    return out;
}

// Extras that are stored but do not read (damaged, or of a later format)
// are not merged as a list: the blob is then one property like any other,
// so that it is not lost for want of being understood.
bool readableExtras(const ContactRecord &record, CardExtras &extras)
{
    const auto blob = record.find(PropId::CardExtras);
    if (!blob)
        return true;
    extras = vcard::cardExtrasOf(record);
    return !extras.isEmpty();
}

// Merges the extras; `conflict` is set when a kept property changed
// differently on both sides.
CardExtras mergeExtras(const CardExtras *base, const CardExtras &local, const CardExtras &server, bool &conflict)
{
    const bool haveBase = base != nullptr;
    const SplitExtras b = split(haveBase ? *base : CardExtras());
    const SplitExtras l = split(local);
    const SplitExtras s = split(server);
    CardExtras merged;

    // A field's forms, slot by slot, as the reader orders them.
    for (int slot = 0; slot < vcard::SlotCount; ++slot) {
        if (!isFieldSlot(Slot(slot)))
            continue;
        const auto forms = [slot](const SplitExtras &e) {
            return e.bySlot[slot].isEmpty() ? nullptr : &e.bySlot[slot];
        };
        const Pick p = pick(haveBase, forms(b), forms(l), forms(s), sameValue<QList<KeptProperty>>);
        conflict = conflict || p.conflict;
        merged.kept.append(p.side == Side::Server ? s.bySlot[slot] : l.bySlot[slot]);
    }

    // The rest in the server's order. What only this side holds goes after
    // the server's properties of its name, else after the property it
    // followed here, else before the others.
    const qsizetype looseFrom = merged.kept.size();
    std::vector<KeptKey> keys; // of merged.kept from looseFrom on
    const auto take = [&](qsizetype at, const KeptProperty &kept, const KeptKey &key) {
        merged.kept.insert(at, kept);
        keys.insert(keys.begin() + (at - looseFrom), key);
    };
    for (const KeyedKept &theirs : s.loose) {
        const KeptProperty *ours = l.find(theirs.key);
        const Pick p = pick(haveBase, b.find(theirs.key), ours, theirs.kept, sameValue<KeptProperty>);
        conflict = conflict || p.conflict;
        if (p.side == Side::Server)
            take(merged.kept.size(), *theirs.kept, theirs.key);
        else if (ours)
            take(merged.kept.size(), *ours, theirs.key);
    }
    for (size_t i = 0; i < l.loose.size(); ++i) {
        const KeyedKept &ours = l.loose[i];
        if (s.find(ours.key))
            continue;
        const Pick p = pick(haveBase, b.find(ours.key), ours.kept, static_cast<const KeptProperty *>(nullptr),
                            sameValue<KeptProperty>);
        if (p.side == Side::Server)
            continue; // removed on the server, unchanged here
        const auto after = [&](auto matches) -> qsizetype {
            for (size_t k = keys.size(); k > 0; --k)
                if (matches(keys[k - 1]))
                    return looseFrom + qsizetype(k);
            return -1;
        };
        qsizetype at = after([&](const KeptKey &key) { return key.name == ours.key.name; });
        for (size_t j = i; at < 0 && j > 0; --j)
            at = after([&](const KeptKey &key) { return key == l.loose[j - 1].key; });
        take(at < 0 ? looseFrom : at, *ours.kept, ours.key);
    }
    return merged;
}

// --- the file-as name ----------------------------------------------------------

// The file-as name the vCard reader finds by itself for the record's names
// (empty when its names and company give none).
QString fileAsOfNames(const ContactRecord &record)
{
    static constexpr std::array<std::uint16_t, 4> Idents{PropId::LastName, PropId::FirstName, PropId::MiddleName,
                                                         PropId::Company};
    std::array<QString, 4> v;
    record.texts(Idents, v.data());
    return fileAsOfCard(v[0], v[1], v[2], v[3], QString(), QString());
}

// Whether the record is filed under what its names give: a file-as name that
// followed a change of the names is no change of its own.
bool fileAsFollowsNames(const ContactRecord &record)
{
    const QString names = fileAsOfNames(record);
    return !names.isEmpty() && record.text(PropId::FileAs) == names;
}

} // namespace

MergeOutcome mergeContacts(const ContactRecord *base, const ContactRecord &local, const ContactRecord &server)
{
    const bool haveBase = base != nullptr;
    const ContactRecord none;
    const Properties b(haveBase ? *base : none);
    const Properties l(local);
    const Properties s(server);

    CardExtras baseExtras, localExtras, serverExtras;
    const bool extrasAsList = readableExtras(haveBase ? *base : none, baseExtras)
                              && readableExtras(local, localExtras) && readableExtras(server, serverExtras);

    // A file-as name that only followed its side's names counts as unchanged;
    // when one did, and neither side chose one of its own, the merged
    // contact is filed under what its merged names give.
    const Property *fileAsOf[2] = {l.find(PropId::FileAs), s.find(PropId::FileAs)};
    const Property *fileAsBefore = haveBase ? b.find(PropId::FileAs) : nullptr;
    bool fileAsFollowed = false;
    if (haveBase) {
        const ContactRecord *sides[2] = {&local, &server};
        if (fileAsFollowsNames(*base))
            for (int k = 0; k < 2; ++k)
                if (!sameProperty(fileAsOf[k], fileAsBefore) && fileAsFollowsNames(*sides[k])) {
                    fileAsOf[k] = fileAsBefore;
                    fileAsFollowed = true;
                }
    } else if (fileAsFollowsNames(local) && fileAsFollowsNames(server)) {
        fileAsOf[0] = fileAsBefore = fileAsOf[1];
        fileAsFollowed = true;
    }

    bool fileAsFollows = false; // the merged contact is filed under its merged names
    MergeOutcome outcome;
    // The idents whose local version is taken, and those removed (the
    // server's version is taken of every other ident the server holds).
    std::vector<std::uint16_t> fromLocal;
    std::vector<std::uint16_t> removed;
    auto decide = [&](std::uint16_t ident) {
        if (ident == PropId::CardExtras && extrasAsList)
            return;
        const Property *ours = ident == PropId::FileAs ? fileAsOf[0] : carried(l.find(ident));
        const Property *theirs = ident == PropId::FileAs ? fileAsOf[1] : carried(s.find(ident));
        const Pick p = pick(haveBase, carried(b.find(ident)), ours, theirs, sameProperty);
        outcome.conflict = outcome.conflict || p.conflict;
        if (ident == PropId::FileAs)
            fileAsFollows = fileAsFollowed && sameProperty(p.side == Side::Local ? ours : theirs, fileAsBefore);
        if (p.side == Side::Local)
            (ours ? fromLocal : removed).push_back(ident);
    };
    for (const Property &p : s.all())
        decide(p.ident);
    for (const Property &p : l.all())
        if (!s.find(p.ident))
            decide(p.ident);

    const auto holds = [](const std::vector<std::uint16_t> &idents, std::uint16_t ident) {
        return std::find(idents.begin(), idents.end(), ident) != idents.end();
    };
    // Only the property compared is taken of an ident a record holds twice
    // (the first, as every reader takes it; the views share its bytes).
    const auto compared = [extrasAsList](const Properties &of, const Property &p) {
        const Property *first = of.find(p.ident);
        return first && first->value.data() == p.value.data() && !(extrasAsList && p.ident == PropId::CardExtras);
    };
    ContactRecord &merged = outcome.merged;
    merged.setAll(server, [&](const Property &p) {
        return compared(s, p) && !holds(fromLocal, p.ident) && !holds(removed, p.ident);
    });
    merged.setAll(local, [&](const Property &p) { return compared(l, p) && holds(fromLocal, p.ident); });
    if (extrasAsList)
        vcard::setCardExtras(merged, mergeExtras(haveBase ? &baseExtras : nullptr, localExtras, serverExtras,
                                                 outcome.conflict));

    if (fileAsFollows) {
        const QString names = fileAsOfNames(merged);
        if (!names.isEmpty())
            merged.setText(PropId::FileAs, names);
    }

    merged.setOid(local.oid());
    outcome.sendBack = !sameContact(merged, server);
    return outcome;
}

bool sameContact(const ContactRecord &a, const ContactRecord &b)
{
    if (a.encoded() == b.encoded())
        return true;
    // Most records of one contact hold their properties in the same order:
    // compared side by side first, sorted only when they are not.
    QVarLengthArray<Property, 64> x, y;
    a.view().visit([&x](const Property &p) {
        x.append(p);
        return true;
    });
    b.view().visit([&y](const Property &p) {
        y.append(p);
        return true;
    });
    if (x.size() != y.size())
        return false;
    const auto equal = [](const Property &p, const Property &q) {
        return p.ident == q.ident && p.type == q.type && p.value == q.value;
    };
    if (std::equal(x.begin(), x.end(), y.begin(), equal))
        return true;
    std::sort(x.begin(), x.end(), propertyBefore);
    std::sort(y.begin(), y.end(), propertyBefore);
    return std::equal(x.begin(), x.end(), y.begin(), equal);
}

ContactRecord conflictCopy(const ContactRecord &local)
{
    ContactRecord copy(0, local.encoded());
    copy.setText(PropId::Uid, newContactUid());
    // The copy is a contact of its own: no form of the old UID goes with it.
    CardExtras extras = vcard::cardExtrasOf(copy);
    if (extras.kept.removeIf([](const KeptProperty &kept) { return kept.property.name == u"UID"; }) > 0)
        vcard::setCardExtras(copy, extras);
    const QString conflict = QString::fromUtf16(ConflictCategory);
    const QString categories = local.text(PropId::Categories);
    if (!exchange::inCategory(categories, conflict))
        copy.setText(PropId::Categories,
                     categories.trimmed().isEmpty() ? conflict : categories + QStringLiteral(", ") + conflict);
    return copy;
}

} // namespace carddav
