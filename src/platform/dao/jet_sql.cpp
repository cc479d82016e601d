#include "platform/dao/jet_sql.h"

#include <QRegularExpression>

#include <optional>

namespace dao {

namespace {

bool isWordStart(QChar c) {
    return c.isLetter() || c == u'_';
}
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// End of a quoted run starting at i (the opening quote); a doubled quote stays inside.
qsizetype quotedEnd(const QString& s, qsizetype i, QChar close) {
    const qsizetype n = s.size();
    qsizetype j = i + 1;
    while (j < n) {
        if (s[j] == close) {
            if (close != u']' && j + 1 < n && s[j + 1] == close) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return n;
}

qsizetype numberEnd(const QString& s, qsizetype i) {
    const qsizetype n = s.size();
    qsizetype j = i;
    while (j < n && s[j].isDigit())
        ++j;
    if (j < n && s[j] == u'.') {
        ++j;
        while (j < n && s[j].isDigit())
            ++j;
    }
    if (j < n && (s[j] == u'e' || s[j] == u'E')) {
        qsizetype k = j + 1;
        if (k < n && (s[k] == u'+' || s[k] == u'-')) ++k;
        if (k < n && s[k].isDigit()) {
            while (k < n && s[k].isDigit())
                ++k;
            j = k;
        }
    }
    return j;
}

// A literal bound of BETWEEN: a quoted text or a number with an optional sign.
struct Literal {
    int first = -1, last = -1; // token range, inclusive
    bool isNumber = false;
    QString text; // the text's body, or the number as written (its sign included)
};

int nextSolid(const QVector<SqlToken>& t, int i) {
    ++i;
    while (i < t.size() && t[i].kind == SqlToken::Space)
        ++i;
    return i;
}

int previousSolid(const QVector<SqlToken>& t, int i) {
    --i;
    while (i >= 0 && t[i].kind == SqlToken::Space)
        --i;
    return i;
}

bool readLiteral(const QVector<SqlToken>& t, int i, Literal& lit) {
    if (i >= t.size()) return false;
    if (t[i].kind == SqlToken::SingleText) {
        lit = {i, i, false, unquoteLiteral(t[i].text)};
        return true;
    }
    int j = i;
    QString sign;
    if (t[j].isSymbol("-") || t[j].isSymbol("+")) {
        sign = t[j].text;
        ++j;
    }
    if (j < t.size() && t[j].kind == SqlToken::Number) {
        lit = {i, j, true, sign + t[j].text};
        return true;
    }
    return false;
}

// True when the token at i cannot continue an expression begun by the literal before it.
bool endsOperand(const QVector<SqlToken>& t, int i) {
    if (i >= t.size()) return true;
    const SqlToken& k = t[i];
    if (k.kind == SqlToken::Word) return !k.isWord("COLLATE");
    return k.isSymbol(")") || k.isSymbol(",") || k.isSymbol(";");
}

QString textOf(const QVector<SqlToken>& t, int first, int last) {
    QString s;
    for (int k = first; k <= last; ++k)
        s += t[k].text;
    return s;
}

// The comparisons SQLite may make between two bounds, by the affinity and collation of the value
// tested against them: texts under BINARY (code points) or NOCASE (which folds A-Z only), texts that
// read as numbers as numbers (before every other text), numbers as numbers or, against a text
// column, as their decimal text.
int compareBytes(QByteArray a, QByteArray b, bool foldAsciiCase) {
    if (foldAsciiCase) {
        for (QByteArray* s : {&a, &b})
            for (char& c : *s)
                if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return a.compare(b);
}

// The value a text may take as a number; read generously, since a comparison that might be made
// must hold too.
std::optional<double> numberIn(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    if (!number.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// The decimal text SQLite gives a whole-number literal; nothing for a real one (or a long one),
// whose text is not told here.
std::optional<QString> wholeNumberText(const QString& literal) {
    static const QRegularExpression whole(QStringLiteral("^([+-]?)0*(\\d{1,18})$"));
    const QRegularExpressionMatch m = whole.match(literal);
    if (!m.hasMatch()) return std::nullopt;
    const QString digits = m.captured(2);
    return m.captured(1) == QLatin1String("-") && digits != QLatin1String("0") ? u'-' + digits : digits;
}

// Whether a comes before b, or equals it, in every one of those comparisons.
bool certainlyInOrder(const Literal& a, const Literal& b) {
    if (a.isNumber != b.isNumber) return false;
    if (a.text == b.text) return true;
    if (a.isNumber) {
        const std::optional<QString> ta = wholeNumberText(a.text), tb = wholeNumberText(b.text);
        // Doubles round monotonically: one strictly below the other is below it in any precision.
        return ta && tb && a.text.toDouble() < b.text.toDouble() &&
               compareBytes(ta->toUtf8(), tb->toUtf8(), false) <= 0;
    }
    const QByteArray ua = a.text.toUtf8(), ub = b.text.toUtf8();
    if (compareBytes(ua, ub, false) > 0 || compareBytes(ua, ub, true) > 0) return false;
    const std::optional<double> na = numberIn(a.text), nb = numberIn(b.text);
    if (na && nb) return *na < *nb;
    return !nb; // a number comes before every text
}

// Words after which an expression begins.
bool beginsExpression(const SqlToken& k) {
    for (const char* w : {"AND", "OR", "NOT", "WHERE", "ON", "HAVING", "WHEN", "THEN", "ELSE", "SELECT"})
        if (k.isWord(w)) return true;
    return false;
}

// The first token of the value BETWEEN at betweenAt tests: a name (qualified or not), a function's
// call or an expression in parentheses, standing where an expression begins; -1 for any other, whose
// extent is not told here.
int testedValueAt(const QVector<SqlToken>& t, int betweenAt) {
    int i = previousSolid(t, betweenAt);
    if (i >= 0 && t[i].isWord("NOT")) i = previousSolid(t, i);
    if (i < 0) return -1;
    int start = i;
    if (t[i].isSymbol(")")) {
        int depth = 0;
        for (; start >= 0; --start) {
            if (t[start].isSymbol(")")) ++depth;
            if (t[start].isSymbol("(") && --depth == 0) break;
        }
        if (start < 0) return -1;
        const int name = previousSolid(t, start);
        if (name >= 0 && t[name].kind == SqlToken::Word && !beginsExpression(t[name])) start = name;
    } else if (t[i].kind == SqlToken::Word || t[i].kind == SqlToken::Bracketed) {
        for (int dot = previousSolid(t, start); dot >= 0 && t[dot].isSymbol(".");
             dot = previousSolid(t, start)) {
            const int qualifier = previousSolid(t, dot);
            if (qualifier < 0 ||
                (t[qualifier].kind != SqlToken::Word && t[qualifier].kind != SqlToken::Bracketed))
                return -1;
            start = qualifier;
        }
    } else {
        return -1;
    }
    const int before = previousSolid(t, start);
    if (before < 0 || t[before].isSymbol("(") || t[before].isSymbol(",")) return start;
    if (!beginsExpression(t[before])) return -1;
    // An AND that ends another BETWEEN's range would take this value as that range's bound.
    if (t[before].isWord("AND")) {
        int depth = 0;
        for (int k = previousSolid(t, before); k >= 0; k = previousSolid(t, k)) {
            if (t[k].isSymbol(")")) ++depth;
            if (t[k].isSymbol("(") && --depth < 0) break;
            if (depth > 0) continue;
            if (t[k].isWord("BETWEEN")) return -1;
            if (beginsExpression(t[k])) break;
        }
    }
    return start;
}

// The original engine accepted a BETWEEN's bounds in either order. Bounds that lie in order however
// the database compares them stay as written and bounds that lie reversed however it compares them
// are swapped, so an index still serves the range; where the order depends on how the tested value
// compares (a number column or a text one, case or no case), both orders are tested and the
// database applies the value's own comparison.
void orderBetweenBounds(QVector<SqlToken>& t, int betweenAt) {
    Literal a, b;
    const int i = nextSolid(t, betweenAt);
    if (!readLiteral(t, i, a)) return;
    const int andAt = nextSolid(t, a.last);
    if (andAt >= t.size() || !t[andAt].isWord("AND")) return;
    const int j = nextSolid(t, andAt);
    if (!readLiteral(t, j, b) || !endsOperand(t, nextSolid(t, b.last))) return;
    if (certainlyInOrder(a, b)) return;
    const QString textA = textOf(t, a.first, a.last), textB = textOf(t, b.first, b.last);
    auto clear = [&](int first, int last) {
        for (int k = first; k <= last; ++k)
            t[k] = {SqlToken::Space, QString()};
    };
    if (certainlyInOrder(b, a)) {
        for (const Literal* l : {&a, &b})
            for (int k = l->first; k <= l->last; ++k)
                t[k].text.clear();
        t[a.first].text = textB;
        t[b.first].text = textA;
        return;
    }
    const int start = testedValueAt(t, betweenAt);
    if (start < 0) return;
    const int valueEnd = previousSolid(t, betweenAt);
    const bool negated = t[valueEnd].isWord("NOT");
    const QString value = textOf(t, start, negated ? previousSolid(t, valueEnd) : valueEnd);
    const QString test = negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ");
    const QString join = negated ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
    clear(start, b.last);
    t[start] = {SqlToken::Symbol, QString()};
    t[start].text = u'(' + value + test + textA + QStringLiteral(" AND ") + textB + join + value + test +
                    textB + QStringLiteral(" AND ") + textA + u')';
}

} // namespace

QVector<SqlToken> tokenizeSql(const QString& s) {
    QVector<SqlToken> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        qsizetype j = i + 1;
        SqlToken::Kind kind = SqlToken::Symbol;
        if (c.isSpace()) {
            while (j < n && s[j].isSpace())
                ++j;
            kind = SqlToken::Space;
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (j < n && s[j] != u'\n')
                ++j;
            kind = SqlToken::Space;
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype close = s.indexOf(QLatin1String("*/"), i + 2);
            j = close < 0 ? n : close + 2;
            kind = SqlToken::Space;
        } else if (c == u'\'') {
            j = quotedEnd(s, i, u'\'');
            kind = SqlToken::SingleText;
        } else if (c == u'"') {
            j = quotedEnd(s, i, u'"');
            kind = SqlToken::DoubleText;
        } else if (c == u'[') {
            j = quotedEnd(s, i, u']');
            kind = SqlToken::Bracketed;
        } else if (c == u'`') {
            j = quotedEnd(s, i, u'`');
            kind = SqlToken::Bracketed;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            j = numberEnd(s, i);
            kind = SqlToken::Number;
        } else if (isWordStart(c)) {
            while (j < n && isWordChar(s[j]))
                ++j;
            kind = SqlToken::Word;
        } else if (i + 1 < n) {
            static const char* const twoChar[] = {"<>", "<=", ">=", "!=", "==", "||", "<<", ">>"};
            const QStringView pair = QStringView(s).mid(i, 2);
            for (const char* op : twoChar) {
                if (pair == QLatin1String(op)) {
                    j = i + 2;
                    break;
                }
            }
        }
        out.append({kind, s.mid(i, j - i)});
        i = j;
    }
    return out;
}

QString unquoteLiteral(const QString& quoted) {
    if (quoted.size() < 2) return QString();
    const QChar q = quoted[0];
    QString body = quoted.mid(1, quoted.size() - 2);
    if (quoted.back() != q) // unterminated
        body = quoted.mid(1);
    body.replace(QString(2, q), QString(q));
    return body;
}

QString quoteLiteral(const QString& text) {
    QString body = text;
    body.replace(u'\'', QLatin1String("''"));
    return u'\'' + body + u'\'';
}

QString translateJetSql(const QString& jetSql) {
    QVector<SqlToken> t = tokenizeSql(jetSql);

    // Double-quoted texts are string literals in the Jet dialect but names in SQLite.
    for (SqlToken& k : t) {
        if (k.kind == SqlToken::DoubleText) k = {SqlToken::SingleText, quoteLiteral(unquoteLiteral(k.text))};
    }

    for (int i = 0; i < t.size(); ++i) {
        if (t[i].isWord("DELETE")) {
            // DELETE * FROM, DELETE tbl.* FROM
            int j = nextSolid(t, i);
            int star = -1;
            if (j < t.size() && t[j].isSymbol("*")) {
                star = j;
            } else if (j < t.size() && (t[j].kind == SqlToken::Word || t[j].kind == SqlToken::Bracketed)) {
                const int dot = nextSolid(t, j);
                if (dot < t.size() && t[dot].isSymbol(".")) {
                    const int s = nextSolid(t, dot);
                    if (s < t.size() && t[s].isSymbol("*")) star = s;
                }
            }
            if (star >= 0) {
                const int from = nextSolid(t, star);
                if (from < t.size() && t[from].isWord("FROM")) {
                    for (int k = i + 1; k < from; ++k)
                        t[k].text.clear();
                    t[i].text += u' ';
                }
            }
        } else if (t[i].isWord("NOT")) {
            const int j = nextSolid(t, i);
            if (j < t.size() && t[j].isSymbol("=")) {
                for (int k = i + 1; k <= j; ++k)
                    t[k].text.clear();
                t[i].text = QStringLiteral("<>");
            }
        } else if (t[i].isWord("BETWEEN")) {
            orderBetweenBounds(t, i);
        }
    }

    QString out;
    out.reserve(jetSql.size() + 8);
    for (const SqlToken& k : t)
        out += k.text;
    return out;
}

} // namespace dao
