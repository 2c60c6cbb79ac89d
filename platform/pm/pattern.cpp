// Patterns: regular expressions in the syntax of PCRE2, compiled and
// matched by Qt's QRegularExpression, over the bytes of one line.
//
// A line is decoded as the views draw it (UTF-8 where its bytes form
// sequences, any other byte its code page 437 character), into a string of
// UTF-16 units with the byte offset of each, so that a match is given back
// as bytes of the line. A line of ASCII bytes alone, the common case, is
// widened without a table: its offsets are its indexes. The string and the
// table are kept from line to line, so that a search allocates nothing per
// line once they have grown to its longest.
//
// Whole words: the match may neither follow nor precede a word character
// (a letter, a digit or '_', in Unicode's sense), which a look-behind and a
// look-ahead around the pattern say; matching starts at the first offset
// asked for in the whole line, so that the look-behind sees the character
// before it. A match of no characters finds nothing: there is nothing to
// show of it, and a pattern such as "x*" would otherwise stop on every line.
#include "platform/pm/pmprivate.h"
#include "platform/system/utf8.h"

#include <QRegularExpression>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Pattern {
    QRegularExpression expression;
};

QString subject;           // the line being matched
std::vector<LONG> offsets; // byte offset of each unit of subject, and of its end
bool plainBytes = false;   // subject is the line's ASCII bytes: offsets are indexes

void decodeLine(const UCHAR *text, LONG length)
{
    plainBytes = true;
    for (LONG i = 0; i < length && plainBytes; ++i) plainBytes = text[i] < 0x80;
    if (plainBytes) {
        subject = QString::fromLatin1(reinterpret_cast<const char *>(text), length);
        return;
    }
    subject.clear();
    offsets.clear();
    for (LONG i = 0; i < length;) {
        LONG bytes = characterBytes(text + i, length - i);
        QString unit = decodeText(reinterpret_cast<const char *>(text + i), bytes);
        for (QChar c : unit) {
            subject.append(c);
            offsets.push_back(i);
        }
        i += bytes;
    }
    offsets.push_back(length);
}

LONG byteOffset(qsizetype unit)
{
    return plainBytes ? (LONG)unit : offsets[(size_t)unit];
}

// The first unit of subject at or after byte `from`.
qsizetype unitAt(LONG from)
{
    if (plainBytes) return from;
    qsizetype unit = 0;
    while (unit < subject.size() && offsets[(size_t)unit] < from) ++unit;
    return unit;
}

} // namespace

HPATTERN pmCompilePattern(PCCH pchPattern, LONG cbPattern, ULONG flOptions, PSZ pszError, LONG cchError)
{
    if (pszError && cchError > 0) pszError[0] = '\0';
    if (!pchPattern || cbPattern <= 0) return NULLHANDLE;
    QString text = decodeText(pchPattern, cbPattern);
    if (flOptions & PAT_LITERAL) text = QRegularExpression::escape(text);
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (flOptions & PAT_IGNORECASE) options |= QRegularExpression::CaseInsensitiveOption;
    // The pattern is checked as the user wrote it, so that the reason and
    // its place are the user's; only then is it wrapped for whole words
    // (wrapped first, "a)|(b" would even pass).
    QRegularExpression own(text, options);
    if (!own.isValid()) {
        if (pszError && cchError > 0)
            std::snprintf(pszError, (size_t)cchError, "%s (at character %lld)",
                          encodeText(own.errorString()).c_str(), (long long)own.patternErrorOffset() + 1);
        return NULLHANDLE;
    }
    if (flOptions & PAT_WHOLEWORD) text = QStringLiteral("(?<!\\w)(?:") + text + QStringLiteral(")(?!\\w)");
    auto *pattern = new Pattern{QRegularExpression(text, options)};
    if (!pattern->expression.isValid()) { // not seen: a valid pattern stays valid wrapped
        if (pszError && cchError > 0)
            std::snprintf(pszError, (size_t)cchError, "%s",
                          encodeText(pattern->expression.errorString()).c_str());
        delete pattern;
        return NULLHANDLE;
    }
    pattern->expression.optimize();
    return reinterpret_cast<HPATTERN>(pattern);
}

void pmFreePattern(HPATTERN hpat)
{
    delete reinterpret_cast<Pattern *>(hpat);
}

BOOL pmMatchPattern(HPATTERN hpat, PCCH pchText, LONG cbText, LONG lFrom, LONG lBefore, BOOL fLast,
                    PLONG plOffset, PLONG plLength)
{
    auto *pattern = reinterpret_cast<Pattern *>(hpat);
    if (!pattern || cbText < 0 || (cbText > 0 && !pchText)) return FALSE;
    decodeLine(reinterpret_cast<const UCHAR *>(pchText), cbText);
    BOOL found = FALSE;
    qsizetype unit = unitAt(lFrom < 0 ? 0 : lFrom);
    while (unit <= subject.size()) {
        QRegularExpressionMatch match = pattern->expression.match(subject, unit);
        if (!match.hasMatch()) break;
        qsizetype start = match.capturedStart(), end = match.capturedEnd();
        LONG startByte = byteOffset(start);
        if (startByte >= lBefore) break;
        if (end > start) {
            *plOffset = startByte;
            *plLength = byteOffset(end) - startByte;
            found = TRUE;
            if (!fLast) break;
        }
        // On from the next character (not into the middle of this one).
        unit = start + 1;
        while (unit < subject.size() && byteOffset(unit) == startByte) ++unit;
    }
    return found;
}
