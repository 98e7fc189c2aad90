#include "HaldenCore/Core/RTFText.h"

#include <QList>
#include <QStringDecoder>

#include <cctype>

namespace RTFText {

namespace {

bool isSkippedDestination(const QByteArray& word) {
    static const QList<QByteArray> skipped{"fonttbl", "colortbl", "stylesheet", "info", "pict", "header", "footer",
                                           "listtable", "listoverridetable", "themedata", "datastore", "xmlnstbl"};
    return skipped.contains(word);
}

QChar windows1252(uchar byte) {
    auto decoder = QStringDecoder("Windows-1252");
    const char c = char(byte);
    // Byte 0x80 becomes the euro sign here, where Latin-1 would give a control character; Latin-1
    // serves when the decoder is missing.
    const QString s = decoder.isValid() ? decoder(QByteArrayView(&c, 1)) : QString(QChar(byte));
    return s.isEmpty() ? QChar(byte) : s.at(0);
}

} // namespace

QString plainText(const QByteArray& rtf) {
    QString out;
    struct Group {
        bool skip = false;
        int unicodeSkip = 1;
    };
    // The outermost entry is never removed, so groups.last() stays valid even with surplus closing
    // braces.
    QList<Group> groups{Group{}};
    int pendingSkip = 0; // fallback characters still to drop after \uN
    const qsizetype n = rtf.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = rtf[i];
        Group& g = groups.last();
        if (c == '{') {
            // The new group starts as a copy, so a group nested in a skipped one is skipped as
            // well, and its own changes end with its brace.
            groups.append(g);
            continue;
        }
        if (c == '}') {
            if (groups.size() > 1) groups.removeLast();
            continue;
        }
        if (c == '\r' || c == '\n') continue;
        if (c != '\\') {
            if (pendingSkip > 0) {
                --pendingSkip;
                continue;
            }
            if (!g.skip) out.append(QChar::fromLatin1(c)); // multi-byte text reaches RTF as escapes
            continue;
        }
        if (i + 1 >= n) break;
        const char next = rtf[i + 1];
        if (next == '\\' || next == '{' || next == '}') {
            ++i;
            // An escaped character counts as one fallback character, like a plain one.
            if (pendingSkip > 0) --pendingSkip;
            else if (!g.skip) out.append(QChar::fromLatin1(next));
            continue;
        }
        if (next == '\'') {
            if (i + 3 < n) {
                const uchar byte = uchar(QByteArray(rtf.constData() + i + 2, 2).toUInt(nullptr, 16));
                i += 3;
                if (pendingSkip > 0) --pendingSkip;
                else if (!g.skip) out.append(windows1252(byte));
            }
            continue;
        }
        if (next == '*') {
            g.skip = true;
            ++i;
            continue;
        }
        if (!std::isalpha(uchar(next))) { // a control symbol such as \~ or \-
            ++i;
            if (next == '~' && !g.skip) out.append(QChar(0xA0));
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && std::isalpha(uchar(rtf[j]))) ++j;
        const QByteArray word = rtf.mid(i + 1, j - i - 1);
        qsizetype k = j;
        if (k < n && (rtf[k] == '-' || std::isdigit(uchar(rtf[k])))) {
            ++k;
            while (k < n && std::isdigit(uchar(rtf[k]))) ++k;
        }
        const bool hasParam = k > j;
        const int param = hasParam ? rtf.mid(j, k - j).toInt() : 0;
        if (k < n && rtf[k] == ' ') ++k; // the delimiting space belongs to the control word
        // The loop's ++i then lands on k, the first character after the control word.
        i = k - 1;
        if (isSkippedDestination(word)) g.skip = true;
        if (g.skip) continue;
        if (word == "par" || word == "line") out.append(QLatin1Char('\n'));
        else if (word == "tab") out.append(QLatin1Char('\t'));
        else if (word == "uc") g.unicodeSkip = param;
        else if (word == "u" && hasParam) {
            out.append(QChar(char16_t(param < 0 ? param + 65536 : param)));
            pendingSkip = g.unicodeSkip;
        }
    }
    return out;
}

} // namespace RTFText
