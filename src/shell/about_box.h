// frmAbout: the About box, which names the program and its makers.
#pragma once

#include "forms/controls.h"

class App;

class frmAbout : public Form {
  public:
    explicit frmAbout(App& app);

    Label Label1;
    Label Label2;
    Label Label3;
    Label Label4;
    Label Label5;

  protected:
    void Form_Load() override;
    void Form_Unload() override;

  private:
    void styleControls();
    void readAsLines();

    App& app_;
};
