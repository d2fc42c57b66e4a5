#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// Splits a text at a delimiter (default " "), one token per call. A text ending
// in the delimiter yields one more, empty token: "A, B," gives "A", " B" and "".
// The text is searched once from start to end, whatever the number of tokens.
class CategoryTokenizer
{
public:
    explicit CategoryTokenizer(const QString &text, const QString &delimiter = QStringLiteral(" "));
    virtual ~CategoryTokenizer() = default;
    CategoryTokenizer(const CategoryTokenizer &) = default;
    CategoryTokenizer &operator=(const CategoryTokenizer &) = default;

    // Precondition: hasMoreTokens(). The text before the next delimiter; the
    // delimiter counts as one character.
    virtual QString nextToken();
    virtual bool hasMoreTokens() const;

private:
    QString m_source;
    QString m_delimiter;
    qsizetype m_position = 0;       // where the next token starts
    qsizetype m_nextDelimiter = -1; // the delimiter after it, or -1
    bool m_lastTokenPending = false;
};

// The distinct category names met during list builds, in first-met order, with
// the same names at the same positions for the editor's category box.
class CategoryCollector
{
public:
    void clear();
    // Adds the names of one contact's categories text: the whole text when it
    // holds no comma, else each comma-separated name without its leading spaces.
    // A name already held (exact, case-sensitive) is not added again; the empty
    // name is held like any other.
    void collect(const QString &categoriesText, QStringList &categoryList, QStringList &editorCategoryList);

private:
    void add(const QString &name, QStringList &categoryList, QStringList &editorCategoryList);

    QSet<QString> m_seen;       // the names held
    QSet<QString> m_seenTexts;  // whole categories texts already collected
};

// The category box's entries for a category list: "ALL", "MULTI", then the
// non-empty names sorted without regard to case (ties by code units).
QStringList categoryBoxEntries(const QStringList &categoryList);
