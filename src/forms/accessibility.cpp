#include "forms/accessibility.h"

#include <QAccessibleWidget>

#include "forms/controls.h"

namespace {

// Labels and pictures as a screen reader should take them: a label that answers a click, or a
// named picture that answers a press, is a button with a press action; any other label is text
// and any other picture a graphic. Asked afresh each time, since a handler may come later.
class ControlAccessible final : public QAccessibleWidget {
  public:
    ControlAccessible(QWidget* widget, const AccessiblePress& pressable)
        : QAccessibleWidget(widget), pressable_(pressable) {}

    QAccessible::Role role() const override {
        if (pressable()) {
            return QAccessible::Button;
        }
        return qobject_cast<const QLabel*>(widget()) != nullptr ? QAccessible::StaticText
                                                                : QAccessible::Graphic;
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            if (const auto* label = qobject_cast<const QLabel*>(widget())) {
                return label->text().trimmed();
            }
        }
        return QAccessibleWidget::text(kind);
    }

    // A disabled screen keeps its look but not its use, so the reader must be told.
    QAccessible::State state() const override {
        QAccessible::State current = QAccessibleWidget::state();
        if (!owningForm(*widget()).isEnabled()) {
            current.disabled = true;
        }
        return current;
    }

    QStringList actionNames() const override {
        return pressable() ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString& action) override {
        Form& form = owningForm(*widget());
        if (action != pressAction() || !form.isEnabled() || !widget()->isVisible()) {
            return;
        }
        if (const std::function<void()> press = pressable_.accessiblePress()) {
            form.runtime().dispatch(press);
        }
    }

  private:
    bool pressable() const { return static_cast<bool>(pressable_.accessiblePress()); }

    const AccessiblePress& pressable_;
};

QAccessibleInterface* controlAccessible(const QString&, QObject* object) {
    const auto* pressable = dynamic_cast<const AccessiblePress*>(object);
    if (pressable == nullptr ||
        (dynamic_cast<Label*>(object) == nullptr && dynamic_cast<Image*>(object) == nullptr)) {
        return nullptr;  // Qt's own interfaces for edit boxes, check boxes, scroll bars, buttons
    }
    return new ControlAccessible(static_cast<QWidget*>(object), *pressable);
}

}  // namespace

void installAccessibleControls() {
    QAccessible::installFactory(controlAccessible);
}
