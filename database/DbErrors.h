#pragma once
// What a user is told about a database error: a Chinese sentence that says what happened
// and what to do, with the database's own text kept as the detail for whoever supports them.
#include <QString>

#include <cstdint>
#include <exception>
#include <vector>

struct TErrorText {
    QString Text;   // for the user
    QString Detail;   // the error's own words; empty when Text already is them
};

enum class TDbErrorKind {
    Other,   // not one of the common ones: the database's text is shown as it is
    ConnectionLost,   // the attachment is gone; the pool attaches again on the next action
    Shutdown,   // the database is shut for maintenance (a restore, say)
    Locked,   // another workstation holds the record and the wait for it ran out
    Changed,   // another workstation changed the record meanwhile (an update conflict)
    Deadlock,   // two workstations waited for each other
    Duplicate,   // a unique key refused the value
    OutOfRange,   // a number too large for its column
    CheckFailed,   // a value the table's rules refuse (a negative count, say)
    InUse,   // a foreign key: other records still refer to this one
    Gone,   // a foreign key: the record referred to is no longer there
    TooLong,   // a text longer than its column
    NotGbk,   // a character the GBK columns cannot hold
    Rule,   // an exception our procedures and triggers raise (E_MONEY_ROW_FIXED, say)
};

TDbErrorKind ClassifyError(const std::exception& e);
TErrorText DescribeError(const std::exception& e);

// A failure of the database server outside a workstation's statements (a login it refused, a
// file it cannot read or write, a backup it cannot open), from its GDS codes or, where a
// service reports only lines of text (gbak's "ERROR:" lines), from its English words: a
// Chinese sentence naming the cause and the remedy, the server's text kept as the detail.
// file: the file the operation was about, named in the sentence (its folder where the folder
// is what to fix); empty: the one the server's text names, if any. Empty Text when the
// failure is none of the known ones.
TErrorText DescribeServerFailure(const std::vector<intptr_t>& codes, const QString& own,
                                 const QString& file = QString());
