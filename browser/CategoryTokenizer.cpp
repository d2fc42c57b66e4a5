/*
 * Splits comma-separated categories texts into names, gathers the distinct ones into two parallel
 * lists, and turns such a list into sorted box entries. CategoryCollector keeps sets between calls
 * to skip repeats, and hands only texts with a comma to CategoryTokenizer, which looks one
 * delimiter ahead.
 */
#include "browser/CategoryTokenizer.h"

#include <algorithm>

CategoryTokenizer::CategoryTokenizer(const QString &text, const QString &delimiter)
    : m_source(text), m_delimiter(delimiter), m_nextDelimiter(text.indexOf(delimiter))
{
}

bool CategoryTokenizer::hasMoreTokens() const
{
    return m_nextDelimiter >= 0 || m_lastTokenPending;
}

// On "A,B" the first call returns "A", finds no further delimiter and sets the pending flag; the
// second returns "B" and clears it.
QString CategoryTokenizer::nextToken()
{
    if (m_lastTokenPending || m_nextDelimiter < 0) {
        // The last token; reached without hasMoreTokens() only by a caller
        // that did not ask first.
        m_lastTokenPending = false;
        m_nextDelimiter = -1;
        const QString rest = m_source.mid(m_position);
        m_position = m_source.size();
        return rest;
    }
    const QString token = m_source.mid(m_position, m_nextDelimiter - m_position);
    m_position = m_nextDelimiter + 1;
    m_nextDelimiter = m_source.indexOf(m_delimiter, m_position);
    if (m_nextDelimiter < 0)
        m_lastTokenPending = true;
    return token;
}

void CategoryCollector::clear()
{
    m_seen.clear();
    m_seenTexts.clear();
}

void CategoryCollector::add(const QString &name, QStringList &categoryList, QStringList &editorCategoryList)
{
    if (m_seen.contains(name))
        return;
    m_seen.insert(name);
    categoryList.append(name);
    editorCategoryList.append(name);
}

void CategoryCollector::collect(const QString &categoriesText, QStringList &categoryList,
                                QStringList &editorCategoryList)
{
    if (m_seen.size() != categoryList.size()) {
        // The lists were changed from outside: take what they hold now.
        m_seen = QSet<QString>(categoryList.cbegin(), categoryList.cend());
        // A text collected earlier may hold names missing from the changed list, so it must be
        // read again.
        m_seenTexts.clear();
    }
    // Most contacts share a few categories texts: a text met before adds nothing.
    if (m_seenTexts.contains(categoriesText))
        return;
    m_seenTexts.insert(categoriesText);
    // The tokenizer reports no tokens for a text without a delimiter, so such a text is added
    // directly.
    if (!categoriesText.contains(u',')) {
        add(categoriesText, categoryList, editorCategoryList);
        return;
    }
    CategoryTokenizer tokens(categoriesText, QStringLiteral(","));
    while (tokens.hasMoreTokens()) {
        QString token = tokens.nextToken();
        qsizetype lead = 0;
        while (lead < token.size() && token.at(lead) == u' ')
            ++lead;
        add(token.mid(lead), categoryList, editorCategoryList);
    }
}

QStringList categoryBoxEntries(const QStringList &categoryList)
{
    QStringList names;
    names.reserve(categoryList.size());
    for (const QString &name : categoryList) {
        if (!name.isEmpty())
            names.append(name);
    }
    // The tie rule gives names differing only in case a fixed order: "Work" before "work".
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    // Put in front after sorting, in reverse, so "ALL" ends up first.
    names.prepend(QStringLiteral("MULTI"));
    names.prepend(QStringLiteral("ALL"));
    return names;
}
