// Form: the base of every screen. A fixed-size top-level window sized in twips, with the life
// cycle, pointer state, key preview and event routing that the screens rely on. Its other jobs
// are classes of their own: input blocking, placement, the scrolled client area, the keyboard's
// focus and the timers.
#pragma once

#include <QCursor>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "forms/input_block.h"
#include "forms/keyboard_focus.h"
#include "forms/placement.h"
#include "forms/runtime.h"
#include "forms/scrolled_client.h"
#include "forms/timer.h"
#include "forms/twips.h"

class QKeyEvent;

// Mouse buttons and shift keys as handlers receive them: left 1, right 2, middle 4;
// shift 1, ctrl 2, alt 4.
int mouseButtonCode(Qt::MouseButtons buttons);
int shiftCode(Qt::KeyboardModifiers modifiers);

class Form : public QWidget {
  public:
    enum class Border { FixedSingle, FixedDialog };
    enum class Pointer { Arrow, Custom };

    Form(Runtime& runtime, int clientWidthTwips, int clientHeightTwips,
         Border border = Border::FixedSingle);
    ~Form() override;

    Runtime& runtime() const { return runtime_; }

    // Life cycle. The registry calls load(); show() and hide() are QWidget's.
    void load();
    // Raises Form_QueryUnload, then Form_Unload; false when the close was cancelled.
    bool unload();
    // Closes without any handler, as the end of the program does.
    void discard();
    // A screen whose input is disabled ignores mouse and keyboard and refuses its close box, yet
    // looks as it did (see InputBlock).
    void setInputEnabled(bool enabled) { inputBlock_.setBlocked(!enabled); }
    bool inputEnabled() const { return !inputBlock_.blocked(); }
    bool isLoadedForm() const { return loaded_; }

    // Out of the task bar if minimised, above the other windows and active.
    void bringForward();

    // Placement on first show: centred (the default) or the client area at a screen point;
    // either way inside the screen's available area, title bar first.
    void placeAt(int leftTwips, int topTwips) { placement_.placeAt(leftTwips, topTwips); }
    // The client area as the screen lays it out, in pixels. Where the screen's available area
    // cannot hold the window, the window is as tall as fits and scrolls its controls.
    QSize clientSize() const { return placement_.clientSize(); }
    void setClientSize(const QSize& size) { placement_.setClientSize(size); }
    // What lies on the client area, in stacking order.
    QList<QWidget*> controls() const { return client_.controls(); }
    // How far the client area is scrolled: the pixels out of sight left of and above the window.
    QPoint scrolled() const { return client_.scrolled(); }
    // The part of the window that shows the client area: all of it but the scroll bars.
    QRect view() const { return client_.view(); }
    // Kept above its owner by the window manager, as a dialog is above its window, without
    // being modal.
    void setOwner(Form& owner) { owner_ = &owner; }

    QString caption() const { return windowTitle(); }
    void setCaption(const QString& caption);
    QIcon icon() const { return windowIcon(); }
    void setIcon(const QIcon& icon) { setWindowIcon(icon); }
    const QPixmap& picture() const { return picture_; }
    void setPicture(const QPixmap& picture);
    void setBackColor(const QColor& color);
    const QCursor& mouseIcon() const { return mouseIcon_; }
    void setMouseIcon(const QCursor& cursor);
    Pointer mousePointer() const { return pointer_; }
    void setMousePointer(Pointer pointer);
    void setKeyPreview(bool on) { keyPreview_ = on; }
    // Label buttons the keyboard reaches after the screen's own controls, in this order: Tab
    // and Shift+Tab move through both, and a focused one answers Enter and Space as a click.
    void setKeyboardButtons(const std::vector<QWidget*>& buttons) {
        focus_.setKeyboardButtons(buttons);
    }
    // The text a screen reader reads first, its prompt: it takes the focus whenever the window
    // is activated with nothing focused and no control of its own to focus, so that the reader
    // never waits on the bare window for the first key. A focus given by code shows no ring, so
    // the prompt is no keyboard stop and acts on no key: its keys reach the window as if nothing
    // had the focus, and Tab goes from it to the first stop, Shift+Tab to the last.
    void setOpeningFocus(QWidget& control) { focus_.setOpeningFocus(control); }

    // Kit controls report here; see the routing rules in the .cpp.
    bool previewKeyDown(QKeyEvent* event);
    bool tabKey(const QKeyEvent& event) { return focus_.tabKey(event); }
    void keyPastLabel(QKeyEvent* event);
    void closeOnEscape(const QKeyEvent& event);
    bool focusArrives(QWidget* control, Qt::FocusReason reason) {
        return focus_.focusArrives(control, reason);
    }
    void placeRingFrame() { focus_.placeRingFrame(); }
    FormTimers& timers() { return timers_; }

  protected:
    virtual void Form_Load() {}
    virtual void Form_QueryUnload(bool& cancel) { (void)cancel; }
    virtual void Form_Unload() {}
    virtual void Form_GotFocus() {}
    virtual void Form_MouseMove(int button, int shift, float x, float y);
    virtual void Form_MouseDown(int button, int shift, float x, float y);
    virtual void Form_MouseUp(int button, int shift, float x, float y);
    virtual void Form_DblClick() {}
    // Seen before the focused control when key preview is on; set keyCode to 0 to swallow it.
    virtual void Form_KeyDown(int& keyCode, int shift);

    void setVisible(bool visible) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void keepAboveOwner();
    using MouseHandler = void (Form::*)(int button, int shift, float x, float y);
    void raiseMouse(MouseHandler handler, const QMouseEvent& event, int button);

    Runtime& runtime_;
    QPixmap picture_;
    QCursor mouseIcon_;
    Pointer pointer_ = Pointer::Arrow;
    bool keyPreview_ = false;
    bool loaded_ = false;
    InputBlock inputBlock_{*this};
    ScrolledClient client_{*this};
    WindowPlacement placement_;
    KeyboardFocus focus_{*this};
    QPointer<Form> owner_;
    FormTimers timers_;
};
