/*
 * Converts text to and from GBK, tells which characters GBK cannot hold, and cuts text to a byte
 * budget. Every call builds its own encoder or decoder, so no state is shared between calls.
 */
#include "Gbk.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

namespace Gbk {

QByteArray Encode(const QString& text)
{
    QStringEncoder enc("GBK");
    return enc.encode(text);
}

QString Decode(const QByteArray& bytes)
{
    QStringDecoder dec("GBK");
    return dec.decode(bytes);
}

bool Fits(const QString& text)
{
    QStringEncoder gbk("GBK");
    // Without a GBK codec on the system, every text counts as fitting.
    if (!gbk.isValid())
        return true;
    (void)QByteArray(gbk.encode(text));
    return !gbk.hasError();
}

QString Unfit(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size();) {
        // A high surrogate at the very end has no partner and is taken alone.
        const int len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString ch = text.mid(i, len);
        // Each unfit character is listed once, in the order it first appears.
        if (!Fits(ch) && !out.contains(ch))
            out += ch;
        i += len;
    }
    return out;
}

int CharLength(const QString& text)
{
    // A surrogate pair counts as one character here.
    return int(text.toUcs4().size());
}

int ByteLength(const QString& text)
{
    return int(Encode(text).size());
}

QString CutToBytes(const QString& text, int maxBytes)
{
    if (maxBytes <= 0)
        return QString();
    if (ByteLength(text) <= maxBytes)
        return text;
    // Walk whole code points so that neither a GBK double byte nor a surrogate pair is split.
    QString out;
    int used = 0;
    for (int i = 0; i < text.size();) {
        int len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString ch = text.mid(i, len);
        const int bytes = ByteLength(ch);
        // The cut stops at the first character that would overflow: "京A" with 2 bytes gives "京",
        // and "A京" with 2 bytes gives "A".
        if (used + bytes > maxBytes)
            break;
        out += ch;
        used += bytes;
        i += len;
    }
    return out;
}

}   // namespace Gbk
