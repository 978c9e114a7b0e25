// Which hand the child used last, the keyboard or the mouse. The focus ring follows only the
// keyboard: a press of the mouse anywhere in the program, in a message box too, puts the ring
// away until a key moves the focus again.
#pragma once

#include <QObject>

class LastInput : public QObject {
  public:
    LastInput();
    ~LastInput() override;
    LastInput(const LastInput&) = delete;
    LastInput& operator=(const LastInput&) = delete;

    // Whether a key came after the last press of the mouse.
    bool keyboard() const { return keyboard_; }
    // How many times the mouse was pressed so far: a ring shows only while this stays as it
    // was when the ring appeared.
    quint64 mousePresses() const { return mousePresses_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool keyboard_ = false;
    quint64 mousePresses_ = 0;
};
