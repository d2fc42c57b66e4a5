#include "sync/SyncEngine.h"

#include "data/ContactUid.h"
#include "data/vcard/VCardCodec.h"
#include "device/ContactsDatabase.h"
#include "sync/CardDav.h"
#include "sync/CardMerge.h"
#include "sync/ResourceName.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>
#include <span>

namespace carddav {

void SyncSummary::add(const SyncSummary &other)
{
    down += other.down;
    up += other.up;
    deleted += other.deleted;
    conflicts += other.conflicts;
    problems += other.problems;
}

namespace {

// Lists longer than this are compared with the links read at once, not one
// query per card.
constexpr qsizetype ManyChanges = 64;
// How often one contact's send is tried again after a 412 (merged, or a
// name taken by another card).
constexpr int SendAttempts = 3;

// The contact of a card the server gave; false when the bytes are not
// exactly one card that gives a contact.
bool readCard(QByteArrayView data, ContactRecord &out)
{
    vcard::ReadContacts read = vcard::readContacts(data);
    if (read.contacts.size() != 1 || read.skippedCards != 0)
        return false;
    out = std::move(read.contacts.front());
    return true;
}

// The version to write a contact's card in: the version of the card last
// agreed (4.0 stays 4.0), else 3.0, which every CardDAV server takes.
vcard::Version versionOfCard(QByteArrayView card)
{
    qsizetype at = 0;
    while (at < card.size()) {
        qsizetype end = card.indexOf('\n', at);
        if (end < 0)
            end = card.size();
        const QByteArrayView line = card.sliced(at, end - at).trimmed();
        if (line.size() >= 8 && QByteArrayView(line.first(8)).compare("VERSION:", Qt::CaseInsensitive) == 0)
            return line.sliced(8).trimmed() == "4.0" ? vcard::Version::V40 : vcard::Version::V30;
        at = end + 1;
    }
    return vcard::Version::V30;
}

QByteArray cardOf(const ContactRecord &record, vcard::Version version)
{
    return vcard::writeContacts(std::span<const ContactRecord>(&record, 1), version);
}

// The UID of a card text, empty when it has none or does not read.
QString uidOfCard(QByteArrayView card)
{
    ContactRecord record;
    return readCard(card, record) ? record.text(PropId::Uid) : QString();
}

QString refusedCard(const QString &resource)
{
    return QStringLiteral("The card \"%1\" on the server is not a valid vCard and was not taken.").arg(resource);
}

} // namespace

// The state of one run of the engine.
class SyncEngine::Run
{
public:
    Run(SyncEngine &engine, SyncSummary &summary)
        : m_db(engine.m_database), m_ledger(engine.m_ledger), m_dav(engine.m_dav), m_accountId(engine.m_account),
          m_progress(engine.m_progress), m_summary(summary)
    {
    }

    Status run();

private:
    // --- down
    Status down();
    Status takeCard(const FetchedCard &card, SyncSummary &batch);
    Status takeRemovals(const QStringList &removed, const QString &token, SyncSummary &batch);
    const QList<ObjectId> &contactsWithUid(const QString &uid);
    Status unlinkedContactWithUid(const QString &uid, std::optional<ObjectId> &out);
    Status uidHeldElsewhere(const QString &uid, ObjectId oid, bool &held);
    // --- up
    Status up();
    Status giveUids();
    struct Sent
    {
        device::SyncLink link;
    };
    Status send(const device::PendingContact &pending, std::vector<Sent> &sent, bool &handled);
    Status storeSent(std::vector<Sent> &sent);
    Status removeOnServer(const device::SyncTombstone &tombstone, bool &handled);
    // --- the store
    bool localRecord(ObjectId oid, ContactRecord &out) const;
    Status stampOf(ObjectId oid, std::int64_t &stamp) const { return m_ledger.stampOf(oid, stamp); }
    Status replaceContact(ObjectId oid, const ContactRecord &record);
    Status addContact(const ContactRecord &record, ObjectId &oid);
    Status touch(ObjectId oid);
    Status mergeInto(ObjectId oid, const ContactRecord *base, const ContactRecord &server, const FetchedCard &card,
                     SyncSummary &batch);
    Status reidentify(ObjectId oid, QString &uid, std::int64_t &stamp);

    void progress(SyncProgress::Step step, int done, int total) const
    {
        if (m_progress)
            m_progress(SyncProgress{step, done, total});
    }
    Status cancelled() const
    {
        return m_dav.isCancelled() ? Status::error(Status::Code::Cancelled, QStringLiteral("The sync was stopped."))
                                   : Status::ok();
    }

    device::ContactsDatabase &m_db;
    device::SyncLedger &m_ledger;
    CardDavSession &m_dav;
    std::int64_t m_accountId;
    const std::function<void(const SyncProgress &)> &m_progress;
    SyncSummary &m_summary;
    device::SyncAccount m_account;
    // Contacts by UID, made when first needed in a phase.
    std::optional<QHash<QString, QList<ObjectId>>> m_byUid;
    // Resources and UIDs new cards were sent with in this run.
    QSet<QString> m_claimed;
    QSet<QString> m_claimedUids;
};

SyncEngine::SyncEngine(device::ContactsDatabase &database, device::SyncLedger &ledger, CardDavSession &dav,
                       std::int64_t account)
    : m_database(database), m_ledger(ledger), m_dav(dav), m_account(account)
{
}

Status SyncEngine::run(SyncSummary &summary)
{
    summary = SyncSummary();
    Run run(*this, summary);
    return run.run();
}

Status SyncEngine::Run::run()
{
    if (Status status = m_ledger.account(m_accountId, m_account); !status)
        return status;
    if (Status status = down(); !status)
        return status;
    return up();
}

// --- down ---------------------------------------------------------------------

Status SyncEngine::Run::down()
{
    progress(SyncProgress::Step::Looking, 0, 0);
    QList<CardVersion> changed;
    QStringList removed;
    QString token = m_account.syncToken;
    bool full = true; // the answer lists every card, so what it lacks is gone
    bool listed = false;
    if (m_account.syncCollection) {
        CollectionChanges changes;
        Status status = m_dav.changesSince(token, changes);
        if (status.code() == Status::Code::NotFound && !token.isEmpty()) {
            // The server forgot the token: start again from a whole listing.
            token.clear();
            status = m_dav.changesSince(token, changes);
        }
        if (status) {
            full = token.isEmpty();
            changed = std::move(changes.changed);
            removed = std::move(changes.removed);
            token = changes.syncToken;
            m_summary.problems += changes.refused;
            listed = true;
        } else if (status.code() != Status::Code::Refused) {
            return status;
        }
        // A server that refuses the report (it no longer offers it) is
        // listed instead.
    }
    if (!listed) {
        QStringList refused;
        if (Status status = m_dav.listCards(changed, refused); !status)
            return status;
        m_summary.problems += refused;
        token.clear();
    }

    // What to fetch: cards whose ETag is not the one of their link (our own
    // sends come back with the ETag we stored) or of their tombstone (the
    // card of a contact deleted here, which the up phase deletes).
    QStringList fetch;
    if (changed.size() > ManyChanges || full) {
        std::vector<std::pair<QString, QByteArray>> linked;
        if (Status status = m_ledger.linkedVersions(m_accountId, linked); !status)
            return status;
        std::vector<device::SyncTombstone> tombstones;
        if (Status status = m_ledger.tombstones(m_accountId, tombstones); !status)
            return status;
        QHash<QString, QByteArray> known;
        known.reserve(qsizetype(linked.size() + tombstones.size()));
        for (const auto &[resource, etag] : linked)
            known.insert(resource, etag);
        for (const device::SyncTombstone &t : tombstones)
            known.insert(t.resource, t.etag);
        QSet<QString> listed;
        for (const CardVersion &card : std::as_const(changed)) {
            const auto it = known.constFind(card.resource);
            if (it == known.constEnd() || *it != card.etag)
                fetch.append(card.resource);
            if (full)
                listed.insert(card.resource);
        }
        if (full)
            for (auto it = known.constBegin(); it != known.constEnd(); ++it)
                if (!listed.contains(it.key()))
                    removed.append(it.key());
    } else {
        for (const CardVersion &card : std::as_const(changed)) {
            std::optional<device::SyncLink> link;
            if (Status status = m_ledger.linkOfResource(m_accountId, card.resource, link); !status)
                return status;
            if (link && link->etag == card.etag)
                continue;
            const std::optional<device::SyncTombstone> tombstone = m_ledger.tombstoneOf(m_accountId, card.resource);
            if (tombstone && tombstone->etag == card.etag)
                continue;
            fetch.append(card.resource);
        }
    }

    const int total = int(fetch.size());
    int done = 0;
    progress(SyncProgress::Step::Receiving, 0, total);
    if (!fetch.isEmpty()) {
        Status status = m_dav.fetchCards(fetch, FetchBatch, [&](QList<FetchedCard> &cards, QStringList &refused) {
            m_summary.problems += refused;
            SyncSummary batch;
            Status stored = m_db.transaction([&] {
                batch = SyncSummary();
                for (const FetchedCard &card : std::as_const(cards))
                    if (Status s = takeCard(card, batch); !s)
                        return s;
                return Status::ok();
            });
            if (!stored)
                return stored;
            m_summary.add(batch);
            done += int(cards.size());
            progress(SyncProgress::Step::Receiving, done, total);
            return cancelled();
        });
        if (!status)
            return status;
    }

    if (removed.isEmpty() && token == m_account.syncToken)
        return Status::ok(); // nothing to store: a sync with no change writes nothing
    SyncSummary batch;
    Status status = m_db.transaction([&] {
        batch = SyncSummary();
        return takeRemovals(removed, token, batch);
    });
    if (!status)
        return status;
    m_summary.add(batch);
    m_account.syncToken = token;
    return Status::ok();
}

Status SyncEngine::Run::takeCard(const FetchedCard &card, SyncSummary &batch)
{
    ContactRecord server;
    if (!readCard(card.data, server)) {
        batch.problems.append(refusedCard(card.resource));
        return Status::ok();
    }
    const bool hadUid = !server.text(PropId::Uid).isEmpty();

    std::optional<device::SyncLink> link;
    if (Status status = m_ledger.linkOfResource(m_accountId, card.resource, link); !status)
        return status;
    if (link) {
        ContactRecord local;
        if (localRecord(link->oid, local)) {
            std::int64_t stamp = 0;
            if (Status status = stampOf(link->oid, stamp); !status)
                return status;
            if (stamp != link->agreed) {
                ContactRecord base;
                const bool haveBase = readCard(link->base, base);
                return mergeInto(link->oid, haveBase ? &base : nullptr, server, card, batch);
            }
            // Unchanged here: the server's card is the contact now. A card
            // without a UID keeps the contact's, and goes back with it.
            if (!hadUid)
                server.setText(PropId::Uid, local.text(PropId::Uid));
            if (!sameContact(local, server)) {
                if (Status status = replaceContact(link->oid, server); !status)
                    return status;
                ++batch.down;
            } else if (!hadUid) {
                if (Status status = touch(link->oid); !status) // found by the up phase, which sends the UID
                    return status;
            }
            if (Status status = stampOf(link->oid, stamp); !status)
                return status;
            return m_ledger.putLink(m_accountId, {link->oid, card.resource, card.etag, card.data,
                                                  hadUid ? stamp : 0});
        }
        if (Status status = m_ledger.dropLink(m_accountId, link->oid); !status)
            return status;
    }

    if (m_ledger.tombstoneOf(m_accountId, card.resource)) {
        // Deleted here, changed there: the changed card comes back.
        if (Status status = m_ledger.dropTombstone(m_accountId, card.resource); !status)
            return status;
    } else if (hadUid) {
        // A contact here with the card's UID that was never synced with this
        // account (the first sync, cards imported from this server, a send
        // whose answer was lost) is that card's contact: linked and merged.
        std::optional<ObjectId> oid;
        if (Status status = unlinkedContactWithUid(server.text(PropId::Uid), oid); !status)
            return status;
        if (oid)
            return mergeInto(*oid, nullptr, server, card, batch);
    }

    const bool givenUid = ensureContactUid(server);
    ObjectId oid = 0;
    if (Status status = addContact(server, oid); !status)
        return status;
    ++batch.down;
    std::int64_t stamp = 0;
    if (Status status = stampOf(oid, stamp); !status)
        return status;
    return m_ledger.putLink(m_accountId, {oid, card.resource, card.etag, card.data, givenUid ? 0 : stamp});
}

Status SyncEngine::Run::mergeInto(ObjectId oid, const ContactRecord *base, const ContactRecord &server,
                                  const FetchedCard &card, SyncSummary &batch)
{
    ContactRecord local;
    if (!localRecord(oid, local))
        return Status::notFound(QStringLiteral("The contact was deleted meanwhile."));
    MergeOutcome merged = mergeContacts(base, local, server);
    if (merged.merged.text(PropId::Uid).isEmpty())
        merged.merged.setText(PropId::Uid, local.text(PropId::Uid));
    if (merged.conflict) {
        ObjectId copy = 0;
        if (Status status = addContact(conflictCopy(local), copy); !status)
            return status;
        ++batch.conflicts;
    }
    const bool changedHere = !sameContact(merged.merged, local);
    if (changedHere) {
        if (Status status = replaceContact(oid, merged.merged); !status)
            return status;
        ++batch.down;
    }
    // A contact still to be sent must be found by the up phase: its stamp
    // is raised when this sync did not just write it.
    const bool toSend = merged.sendBack || merged.merged.text(PropId::Uid) != server.text(PropId::Uid);
    if (toSend && !changedHere)
        if (Status status = touch(oid); !status)
            return status;
    std::int64_t stamp = 0;
    if (Status status = stampOf(oid, stamp); !status)
        return status;
    return m_ledger.putLink(m_accountId, {oid, card.resource, card.etag, card.data, toSend ? 0 : stamp});
}

Status SyncEngine::Run::takeRemovals(const QStringList &removed, const QString &token, SyncSummary &batch)
{
    for (const QString &resource : removed) {
        std::optional<device::SyncLink> link;
        if (Status status = m_ledger.linkOfResource(m_accountId, resource, link); !status)
            return status;
        if (!link) {
            // Deleted on both sides.
            if (m_ledger.tombstoneOf(m_accountId, resource))
                if (Status status = m_ledger.dropTombstone(m_accountId, resource); !status)
                    return status;
            continue;
        }
        std::int64_t stamp = 0;
        if (Status status = stampOf(link->oid, stamp); !status)
            return status;
        // The link goes first, so the deletion leaves no tombstone.
        if (Status status = m_ledger.dropLink(m_accountId, link->oid); !status)
            return status;
        if (stamp == link->agreed) {
            if (Status status = m_db.remove(link->oid); !status && status.code() != Status::Code::NotFound)
                return status;
            ++batch.deleted;
        } else if (stamp <= m_account.localSeen) {
            // Changed here: it goes up again as a new card (an edit beats a
            // delete); its stamp makes sure the up phase finds it.
            if (Status status = touch(link->oid); !status)
                return status;
        }
    }
    return m_ledger.setSyncToken(m_accountId, token);
}

const QList<ObjectId> &SyncEngine::Run::contactsWithUid(const QString &uid)
{
    if (!m_byUid) {
        m_byUid.emplace();
        const int count = m_db.count();
        m_byUid->reserve(count);
        for (int i = 0; i < count; ++i) {
            const QString contactUid = m_db.recordAt(i).text(PropId::Uid);
            if (!contactUid.isEmpty())
                (*m_byUid)[contactUid].append(m_db.oidAt(i));
        }
    }
    static const QList<ObjectId> none;
    const auto it = m_byUid->constFind(uid);
    return it == m_byUid->constEnd() ? none : *it;
}

Status SyncEngine::Run::unlinkedContactWithUid(const QString &uid, std::optional<ObjectId> &out)
{
    out.reset();
    for (const ObjectId oid : contactsWithUid(uid)) {
        std::optional<device::SyncLink> link;
        if (Status status = m_ledger.linkOfContact(m_accountId, oid, link); !status)
            return status;
        if (!link && m_db.positionOf(oid) >= 0) {
            out = oid;
            return Status::ok();
        }
    }
    return Status::ok();
}

Status SyncEngine::Run::uidHeldElsewhere(const QString &uid, ObjectId oid, bool &held)
{
    held = m_claimedUids.contains(uid);
    for (const ObjectId other : contactsWithUid(uid)) {
        if (held)
            break;
        if (other == oid || m_db.positionOf(other) < 0)
            continue;
        std::optional<device::SyncLink> link;
        if (Status status = m_ledger.linkOfContact(m_accountId, other, link); !status)
            return status;
        held = link.has_value();
    }
    return Status::ok();
}

// --- up -------------------------------------------------------------------------

Status SyncEngine::Run::giveUids()
{
    // A contact written by another program may lack a UID: it gets one
    // before its card is made (a linked one its card's, a new one a new UID).
    std::vector<device::PendingContact> pending;
    if (Status status = m_ledger.pending(m_account, pending); !status)
        return status;
    if (Status status = m_db.refresh(); !status)
        return status;
    std::vector<std::pair<ObjectId, QString>> missing;
    for (const device::PendingContact &p : pending) {
        const int position = m_db.positionOf(p.oid);
        if (position >= 0 && m_db.recordAt(position).text(PropId::Uid).isEmpty()) {
            QString uid = p.link ? uidOfCard(p.link->base) : QString();
            missing.emplace_back(p.oid, uid.isEmpty() ? newContactUid() : uid);
        }
    }
    if (missing.empty())
        return Status::ok();
    return m_db.transaction([&] {
        for (const auto &[oid, uid] : missing) {
            const QString given = uid;
            Status status = m_db.rewriteWith(oid, [&](QByteArray &encoded) {
                ContactRecord record(oid, encoded);
                if (record.text(PropId::Uid).isEmpty())
                    record.setText(PropId::Uid, given);
                encoded = record.encoded();
                return Status::ok();
            });
            if (!status && status.code() != Status::Code::NotFound)
                return status;
        }
        return Status::ok();
    });
}

Status SyncEngine::Run::up()
{
    if (Status status = giveUids(); !status)
        return status;
    m_byUid.reset(); // the contacts as they are now
    // Every change stamped up to now is looked at in this phase; the account
    // remembers that only when all were handled.
    std::int64_t seen = 0;
    if (Status status = m_ledger.clock(seen); !status)
        return status;
    std::vector<device::PendingContact> pending;
    if (Status status = m_ledger.pending(m_account, pending); !status)
        return status;
    std::vector<device::SyncTombstone> tombstones;
    if (Status status = m_ledger.tombstones(m_accountId, tombstones); !status)
        return status;
    const int total = int(pending.size() + tombstones.size());
    progress(SyncProgress::Step::Sending, 0, total);
    if (Status status = m_db.refresh(); !status)
        return status;

    bool allHandled = true;
    int done = 0;
    std::vector<Sent> sent;
    for (const device::PendingContact &p : pending) {
        if (Status status = cancelled(); !status) {
            static_cast<void>(storeSent(sent)); // what the server took is remembered; the stop is what counts
            return status;
        }
        bool handled = true;
        Status status = send(p, sent, handled);
        if (!status) {
            static_cast<void>(storeSent(sent));
            return status;
        }
        allHandled = allHandled && handled;
        if (sent.size() >= size_t(StoreBatch))
            if (Status stored = storeSent(sent); !stored)
                return stored;
        progress(SyncProgress::Step::Sending, ++done, total);
    }
    if (Status status = storeSent(sent); !status)
        return status;

    for (const device::SyncTombstone &tombstone : tombstones) {
        if (Status status = cancelled(); !status)
            return status;
        bool handled = true;
        if (Status status = removeOnServer(tombstone, handled); !status)
            return status;
        allHandled = allHandled && handled;
        progress(SyncProgress::Step::Sending, ++done, total);
    }
    if (!allHandled || seen == m_account.localSeen)
        return Status::ok();
    return m_db.transaction([&] { return m_ledger.setLocalSeen(m_accountId, seen); });
}

Status SyncEngine::Run::send(const device::PendingContact &pending, std::vector<Sent> &sent, bool &handled)
{
    std::optional<device::SyncLink> link = pending.link;
    std::int64_t stamp = pending.stamp;
    for (int attempt = 0; attempt < SendAttempts; ++attempt) {
        ContactRecord local;
        if (!localRecord(pending.oid, local))
            return Status::ok(); // deleted since: its tombstone is handled below
        const QByteArray card = cardOf(local, link ? versionOfCard(link->base) : vcard::Version::V30);
        WriteResult result = WriteResult::Done;
        QByteArray etag;
        QString resource;
        if (link) {
            resource = link->resource;
        } else {
            QString uid = local.text(PropId::Uid);
            resource = resourceNameForUid(uid);
            // Two contacts here with one UID (a file imported twice, or a
            // card imported again after it was synced): the one not synced
            // yet is a contact of its own and gets a UID of its own.
            std::optional<device::SyncLink> holder;
            if (Status status = m_ledger.linkOfResource(m_accountId, resource, holder); !status)
                return status;
            bool held = false;
            if (Status status = uidHeldElsewhere(uid, pending.oid, held); !status)
                return status;
            if (held || m_claimed.contains(resource) || (holder && holder->oid != pending.oid)) {
                if (Status status = reidentify(pending.oid, uid, stamp); !status)
                    return status;
                continue;
            }
            m_claimed.insert(resource);
            m_claimedUids.insert(uid);
        }
        const Precondition when = link ? Precondition::IfMatch : Precondition::IfNoneMatch;
        if (Status status = m_dav.putCard(resource, card, when, link ? link->etag : QByteArray(), result, etag);
            !status) {
            // A card the server will not take is told; the rest goes on.
            if (status.code() != Status::Code::Refused)
                return status;
            m_summary.problems.append(status.message());
            handled = false;
            return Status::ok();
        }

        if (result == WriteResult::Done) {
            QByteArray base = card;
            if (etag.isEmpty()) {
                // The server gave no ETag (it may have changed the card): its
                // version is fetched and agreed instead.
                FetchedCard stored;
                if (Status status = m_dav.fetchCard(resource, stored); !status)
                    return status;
                etag = stored.etag;
                base = stored.data;
            }
            sent.push_back(Sent{{pending.oid, resource, etag, base, stamp}});
            return Status::ok();
        }
        if (result == WriteResult::Gone) {
            // Deleted on the server while changed here: it goes up again as
            // a new card.
            Status status = m_db.transaction([&] { return m_ledger.dropLink(m_accountId, pending.oid); });
            if (!status)
                return status;
            link.reset();
            continue;
        }
        // 412: the server holds another version under that name. Fetch it
        // and merge (a new card: the one an interrupted sync stored, when its
        // UID is ours), then try again with what that leaves.
        FetchedCard current;
        Status fetched = m_dav.fetchCard(resource, current);
        if (fetched.code() == Status::Code::NotFound)
            continue; // gone again meanwhile: try once more
        if (!fetched)
            return fetched;
        ContactRecord server;
        const bool readable = readCard(current.data, server);
        if (!link && (!readable || server.text(PropId::Uid) != local.text(PropId::Uid))) {
            // Another contact's card has that name: this one takes a name of
            // its own.
            QString uid;
            if (Status status = reidentify(pending.oid, uid, stamp); !status)
                return status;
            continue;
        }
        SyncSummary batch;
        Status status = m_db.transaction([&] {
            batch = SyncSummary();
            if (!readable) {
                batch.problems.append(refusedCard(resource));
                return Status::ok();
            }
            ContactRecord base;
            const bool haveBase = link && readCard(link->base, base);
            return mergeInto(pending.oid, haveBase ? &base : nullptr, server, current, batch);
        });
        if (!status)
            return status;
        m_summary.add(batch);
        if (!readable) {
            handled = false;
            return Status::ok();
        }
        if (Status s = m_ledger.linkOfContact(m_accountId, pending.oid, link); !s)
            return s;
        if (Status s = stampOf(pending.oid, stamp); !s)
            return s;
        if (link && link->agreed == stamp)
            return Status::ok(); // the server's card was this contact already
    }
    m_summary.problems.append(
        QStringLiteral("A contact could not be sent: the server's card changed again and again while it was sent."));
    handled = false;
    return Status::ok();
}

Status SyncEngine::Run::storeSent(std::vector<Sent> &sent)
{
    if (sent.empty())
        return Status::ok();
    Status status = m_db.transaction([&] {
        for (const Sent &s : sent) {
            // A contact deleted while its card was sent: the card it left is
            // deleted at the next sync.
            Status put = m_db.positionOf(s.link.oid) < 0
                             ? m_ledger.putTombstone(m_accountId, {s.link.resource, s.link.etag, s.link.base})
                             : m_ledger.putLink(m_accountId, s.link);
            if (!put)
                return put;
        }
        return Status::ok();
    });
    if (status)
        m_summary.up += int(sent.size());
    sent.clear();
    return status;
}

Status SyncEngine::Run::removeOnServer(const device::SyncTombstone &tombstone, bool &handled)
{
    QByteArray etag = tombstone.etag;
    for (int attempt = 0; attempt < SendAttempts; ++attempt) {
        WriteResult result = WriteResult::Done;
        if (Status status = m_dav.removeCard(tombstone.resource, etag, result); !status) {
            if (status.code() != Status::Code::Refused)
                return status;
            m_summary.problems.append(status.message());
            handled = false;
            return Status::ok();
        }
        if (result != WriteResult::PreconditionFailed) {
            Status status = m_db.transaction([&] { return m_ledger.dropTombstone(m_accountId, tombstone.resource); });
            if (status && result == WriteResult::Done)
                ++m_summary.deleted;
            return status;
        }
        // 412: the server's card is not the version deleted here.
        FetchedCard current;
        Status fetched = m_dav.fetchCard(tombstone.resource, current);
        if (fetched.code() == Status::Code::NotFound)
            return m_db.transaction([&] { return m_ledger.dropTombstone(m_accountId, tombstone.resource); });
        if (!fetched)
            return fetched;
        ContactRecord server, base;
        const bool unchanged = current.etag == tombstone.etag
                               || (readCard(current.data, server) && readCard(tombstone.base, base)
                                   && sameContact(server, base));
        if (unchanged) {
            etag = current.etag; // the same contact under another ETag: delete that
            continue;
        }
        // Changed on the server while deleted here: the card comes back (an
        // edit beats a delete).
        SyncSummary batch;
        Status status = m_db.transaction([&] {
            batch = SyncSummary();
            return takeCard(current, batch);
        });
        if (status)
            m_summary.add(batch);
        return status;
    }
    m_summary.problems.append(QStringLiteral("The card \"%1\" could not be deleted on the server: it changed again and "
                                             "again meanwhile.").arg(tombstone.resource));
    handled = false;
    return Status::ok();
}

// --- the store ----------------------------------------------------------------

bool SyncEngine::Run::localRecord(ObjectId oid, ContactRecord &out) const
{
    const int position = m_db.positionOf(oid);
    if (position < 0)
        return false;
    out = ContactRecord(oid, m_db.storedAt(position));
    return true;
}

Status SyncEngine::Run::replaceContact(ObjectId oid, const ContactRecord &record)
{
    return m_db.rewriteWith(oid, [&](QByteArray &encoded) {
        encoded = record.encoded();
        return Status::ok();
    });
}

Status SyncEngine::Run::addContact(const ContactRecord &record, ObjectId &oid)
{
    return m_db.add(record.encoded(), oid);
}

Status SyncEngine::Run::touch(ObjectId oid)
{
    return m_db.rewriteWith(oid, [](QByteArray &) { return Status::ok(); });
}

Status SyncEngine::Run::reidentify(ObjectId oid, QString &uid, std::int64_t &stamp)
{
    uid = newContactUid();
    Status status = m_db.transaction([&] {
        if (Status s = m_db.rewriteWith(oid, [&](QByteArray &encoded) {
                ContactRecord record(oid, encoded);
                record.setText(PropId::Uid, uid);
                encoded = record.encoded();
                return Status::ok();
            });
            !s)
            return s;
        return m_ledger.stampOf(oid, stamp);
    });
    return status;
}

} // namespace carddav
