#include "shell/about_box.h"

#include "app/app.h"
#include "practice/hint_window.h"
#include "shell/main_menu.h"

namespace {

const QString kComic = QStringLiteral("Comic Sans MS");
const QString kSansSerif = QStringLiteral("MS Sans Serif");

void centre(Label& label) {
    label.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

}  // namespace

frmAbout::frmAbout(App& app)
    : Form(app, 5475, 3150, Border::FixedDialog),
      Label1(this, QStringLiteral("T u m b l e r o o t"), {0, 195, 5475, 990}),
      Label2(this, QStringLiteral("Pelorin ver. " PELORIN_VERSION), {0, 975, 5475, 600}),
      Label3(this, QStringLiteral("\u00a9 2004 Tumbleroot Studio"), {0, 1755, 5475, 600}),
      Label4(this, QStringLiteral("Programming:"), {2925, 2535, 1575, 405}),
      Label5(this, QStringLiteral("K. Ollo"), {4485, 2535, 795, 405}),
      app_(app) {
    placeAt(5115, 1920);
    setCaption(QStringLiteral("About Pelorin"));
    styleControls();
    readAsLines();
}

// A screen reader reads the box line by line when it opens, the maker's name as one word rather
// than the letters it is spaced into, then the program's name, which has the focus; and how the
// box, which has no button, is closed.
void frmAbout::readAsLines() {
    Label1.setAccessibleName(Label1.caption().remove(QLatin1Char(' ')));
    setAccessibleDescription(QStringList{Label1.accessibleName(), Label3.caption(),
                                         Label4.caption() + QLatin1Char(' ') + Label5.caption(),
                                         QStringLiteral("Escape closes")}
                                 .join(QStringLiteral(". ")));
    setOpeningFocus(Label2);
}

void frmAbout::styleControls() {
    Label1.setFont(kitFont(kComic, 20.25));
    centre(Label1);
    Label2.setFont(kitFont(kComic, 14.25, true));
    Label2.setForeColor(QColor(192, 64, 0));
    centre(Label2);
    Label3.setFont(kitFont(kComic, 14.25));
    centre(Label3);
    Label4.setFont(kitFont(kSansSerif, 9.75, true));
    Label5.setFont(kitFont(kSansSerif, 9.75, true));
    Label5.setForeColor(QColor(192, 0, 0));
}

// While the box is loaded the menu ignores all input, so the box acts as a modal dialog.
void frmAbout::Form_Load() {
    setOwner(app_.forms.get<Form5>());  // stays above the disabled menu when it is clicked
    setIcon(app_.forms.get<Form5>().icon());
    setPicture(app_.forms.get<frmHint>().picture());
    app_.forms.get<Form5>().setInputEnabled(false);
}

void frmAbout::Form_Unload() {
    app_.forms.get<Form5>().setInputEnabled(true);
}
