#include "platform/qt_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionButton>
#include <utility>

namespace {

// A button's focus shown by the ring the caller paints, round the whole button, and only when
// the keyboard moved the focus there: the style's own frame, or its highlighted edge, never.
class RingedButtonStyle : public QProxyStyle {
  public:
    explicit RingedButtonStyle(QtDialogs::RingPainter drawRing) : drawRing_(std::move(drawRing)) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_FrameFocusRect && (option->state & State_KeyboardFocusChange)) {
            return;  // the ring below stands for it
        }
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        const bool ringed = element == PE_PanelButtonCommand && button != nullptr &&
                            widget != nullptr && (option->state & State_HasFocus) &&
                            (option->state & State_KeyboardFocusChange);
        if (ringed) {
            QStyleOptionButton plain(*button);  // the default button keeps its look
            plain.state &= ~State_HasFocus;
            QProxyStyle::drawPrimitive(element, &plain, painter, widget);
            drawRing_(*painter, widget->rect());
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

  private:
    QtDialogs::RingPainter drawRing_;
};

}  // namespace

QtDialogs::QtDialogs(QPalette palette, bool highContrast, RingPainter drawRing)
    : palette_(std::move(palette)), highContrast_(highContrast), drawRing_(std::move(drawRing)) {}

MsgResult QtDialogs::msgBox(const QString& text, MsgButtons buttons, MsgIcon icon,
                            const QString& title) {
    RingedButtonStyle ringed(drawRing_);  // outlives the box's buttons
    QMessageBox box(QApplication::activeWindow());
    box.setPalette(palette_);
    if (highContrast_) {
        // The style draws a button's edge in a light grey of its own, whatever the palette.
        box.setStyleSheet(
            QStringLiteral("QPushButton { border: 2px solid black;"
                           " padding: 4px 18px; }"
                           "QPushButton:default { border-width: 3px; }"));
    }
    box.setWindowTitle(title.isEmpty() ? kApplicationTitle : title);
    box.setText(text);
    box.setIcon(icon == MsgIcon::Critical ? QMessageBox::Critical : QMessageBox::NoIcon);
    if (buttons == MsgButtons::OkCancel) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    box.setDefaultButton(QMessageBox::Ok);
    if (drawRing_) {
        for (QAbstractButton* button : box.buttons()) {
            button->setStyle(&ringed);
        }
    }
    return box.exec() == QMessageBox::Ok ? MsgResult::Ok : MsgResult::Cancel;
}
