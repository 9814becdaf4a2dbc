#pragma once
// The plug-in's reader of the Graph API's JSON replies: lenient about separators, failure only
// through a flag, at most 256 levels of nesting so that a hostile reply cannot exhaust the stack.
// Objects become QVariantMap, arrays QVariantList, null an invalid QVariant. Any thread.
#include <QString>
#include <QVariant>

namespace Json {

enum Token {
    None,
    ObjectOpen,
    ObjectClose,
    ArrayOpen,
    ArrayClose,
    Colon,
    Comma,
    String,
    Number,
    True,
    False,
    Null,
};

// The deepest nesting of objects and arrays that is read.
constexpr int maxDepth = 256;

// The first JSON value in json; text after it is not looked at. A null string gives an
// invalid QVariant without failure.
QVariant parse(const QString &json);
QVariant parse(const QString &json, bool &success);

// The steps of the reader, each advancing index.
void skipWhitespace(const QString &json, int &index);
Token takeToken(const QString &json, int &index);
QVariant parseString(const QString &json, int &index, bool &success);
// depth: the number of objects and arrays around the value.
QVariant parseValue(const QString &json, int &index, bool &success, int depth = 0);

} // namespace Json
