// What a screen reader is told while a test runs: the focus moves and the announcements Orca
// speaks, in the order they happen. Qt reports them to a screen reader only where one listens,
// so the log watches what Qt reports them with: a control taking the focus, and a notification
// showing.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <ostream>

class ScreenReaderLog : public QObject {
  public:
    ScreenReaderLog();
    ~ScreenReaderLog() override;
    ScreenReaderLog(const ScreenReaderLog&) = delete;
    ScreenReaderLog& operator=(const ScreenReaderLog&) = delete;

    // The texts of the notifications shown, as Orca speaks them.
    const QStringList& announcements() const { return announcements_; }
    // The names of the controls that took the focus, as they were named then.
    const QStringList& focused() const { return focused_; }
    // Both, in the order they came: "focus: 7 times 4", "announce: New examples: ...".
    const QStringList& heard() const { return heard_; }
    void clear();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QStringList announcements_;
    QStringList focused_;
    QStringList heard_;
};

// What was heard reads as text in a failed test's message, not as bytes.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
