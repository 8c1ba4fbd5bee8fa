// Names the row of a loop in a Qt test's output when a check in it fails,
// as GoogleTest's SCOPED_TRACE does: a failed check returns from the test
// function, and the row's end then says which one it was.
#pragma once

#include <QString>
#include <QTest>
#include <utility>

class Row {
public:
    explicit Row(QString name) : name_(std::move(name)) {}
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;
    ~Row() {
        if (QTest::currentTestFailed()) qWarning("in the row: %s", qPrintable(name_));
    }

private:
    QString name_;
};
