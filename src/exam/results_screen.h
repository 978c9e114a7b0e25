// frmResults: the results screen, the last ten exam results as a table of ten rows.
#pragma once

#include <array>
#include <memory>

#include "forms/controls.h"
#include "forms/label_buttons.h"

class App;

// The title (Label4), the four column headers, and the Menu button (Label2 on Shape3) are fixed
// members. The ten rows of cells sit in four Columns that stay empty until the constructor's
// buildRows fills them.
class frmResults : public Form {
  public:
    explicit frmResults(App& app);
    ~frmResults() override;

    // This sizes each Column and the row loops. fillRows shows at most this many records, however
    // many the file holds.
    static constexpr int kRows = 10;

    Label Label4;
    Label Label5;
    Label Label7;
    Label Label6;
    Label Label1;
    Shape Shape3;
    Label Label2;

    // The cells of row index, 1 to 10.
    Label& UName(int index) { return *names_.at(slot(index)); }
    Label& Mark(int index) { return *marks_.at(slot(index)); }
    Label& Level(int index) { return *levels_.at(slot(index)); }
    Label& Udate(int index) { return *dates_.at(slot(index)); }

  protected:
    void Form_Load() override;
    void Form_MouseMove(int button, int shift, float x, float y) override;
    void Form_MouseDown(int button, int shift, float x, float y) override;
    void Form_Unload() override;

  private:
    using Column = std::array<std::unique_ptr<Label>, kRows>;

    void Label2_Click();

    // Turns row 1..10 into index 0..9. Row 0 wraps to a huge size_t, so at() in the accessors
    // throws std::out_of_range for it, as it does for row 11.
    static std::size_t slot(int index) { return static_cast<std::size_t>(index - 1); }
    void buildRows();
    void styleControls();
    void connectHandlers();
    std::size_t fillRows();
    void readRowByRow(std::size_t filled);

    // The screen reads the forms, the working folder, the code page and the dialogs through this
    // reference, so the App must outlive the screen.
    App& app_;
    LabelButtons buttons_;
    // Each cell is owned here and parented to the form. The accessors dereference the pointer
    // without a check, so they rely on buildRows having run in the constructor.
    Column names_;
    Column marks_;
    Column levels_;
    Column dates_;
};
