// Input blocking: a disabled screen ignores the mouse and the keyboard yet looks as it did. Qt's
// own disabling would grey every caption that has no colour of its own.
#pragma once

#include <QObject>

class QWidget;

class InputBlock : public QObject {
  public:
    explicit InputBlock(QWidget& window) : window_(window) {}
    ~InputBlock() override;
    InputBlock(const InputBlock&) = delete;
    InputBlock& operator=(const InputBlock&) = delete;

    bool blocked() const { return blocked_; }
    void setBlocked(bool blocked);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget& window_;
    bool blocked_ = false;
};
