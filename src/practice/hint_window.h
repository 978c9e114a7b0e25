// frmHint: the hint window, one column of the multiplication table for a figure from 2 to 9.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "forms/controls.h"

class App;

class frmHint : public Form {
  public:
    explicit frmHint(App& app);

    // The grid's labels l1 to l30, three per row: figure, multiplier, product.
    Label& l(int number);
    HScrollBar HScroll1;
    Label Label1;
    CommandButton Command1;

  protected:
    void Form_Load() override;

  private:
    void HScroll1_Change();
    void Command1_Click();

    void buildGrid();
    void addGridLabel(int number, int left, int top, const QString& caption);
    void addRowSigns(int top);
    void connectHandlers();
    QString readRows();

    App& app_;
    std::array<std::unique_ptr<Label>, 30> labels_;
    std::vector<std::unique_ptr<Line>> crossLines_;
    std::vector<std::unique_ptr<Shape>> equalBars_;
};
