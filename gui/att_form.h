// Att_form: the "Data Attributes" dialog of one data item. It edits the item's Att_Data: the
// sensor group and sensor (component) from the source's KEBO description, the data unit and,
// where the source has scans, the scan unit, the lower and upper cut-off, and which of the
// extra rows the source offers (calibration, pitch angle, stop and start azimuthal angle) the
// conversion writes. Ok stores the values and refreshes the item's row in the Data Items list;
// Cancel reloads the widgets from the item and puts back the sensor a sensor choice stored.
#pragma once
#include <Xm/Xm.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/data_item.h"
#include "gui/item_checks.h"
#include "ui/ui_component.h"

class Dsrc_form;

class Att_form : public UIComponent {
 public:
  // A dialog over attributes (not owned); no widgets until DlgCreate.
  Att_form(const char *name, Att_Data *attributes);
  // Takes the popdown callback off the shell; the base destroys the widgets.
  ~Att_form() override;

  // "Att_form".
  const char *className() override;
  // Builds the form named like the component under parent (the dialog shell "AttDlg"): the
  // lists "group", "component", "data_units" and "scan_units" in their scrolled windows, the
  // cut-off fields "low_cut" and "up_cut", the toggles "calibration", "pitch", "stopAz" and
  // "startAz", Ok and Cancel. The shell's popdown runs EnactCancel.
  virtual void create(Widget parent);

  // Xt callbacks, each with its static twin (suffix Callback) registered through a record.
  // A sensor chosen: its KEBO sensor is stored in the item at once (with the sensor-changed
  // mark); the data units (first selected), the widest cut-offs, the extra rows and the scan
  // units (first selected) follow the new sensor.
  virtual void ChgComponent(Widget w, XtPointer, XtPointer call);
  // A group chosen: its sensors fill "component" and the first one is chosen (ChgComponent).
  virtual void ChgGroup(Widget w, XtPointer, XtPointer call);
  // A scan unit chosen: the item's scan-unit-changed mark is set.
  virtual void SetScanValue2(Widget w, XtPointer, XtPointer call);
  // Cancel (and the shell's popdown, which follows every hiding): the item's sensor and marks
  // as the last load or Ok left them, the widgets reloaded (Reset), the dialog hidden.
  virtual void EnactCancel(Widget w, XtPointer, XtPointer call);
  // Ok: Apply; hides the dialog when it succeeds.
  virtual void OkEnacted(Widget w, XtPointer, XtPointer call);

  // Remembers owner, builds the dialog under shell and loads it (Reset); it is not shown.
  void DlgCreate(Widget shell, Dsrc_form *owner);
  // Loads the widgets from the item: the group, sensor, data unit and scan unit lists with the
  // item's rows selected (a row outside its list selects nothing; the unit values follow the
  // selected units), the extra rows, and the cut-offs. Remembers the item's sensor and marks
  // for Cancel.
  void Reset();
  // Fills "group" with the source's group names. Answers 1 or the failing KEBO status (the
  // list then stays as it was).
  int SetupGroupList();
  // Fills "component" with the component names of group (from 0). Answers as SetupGroupList.
  int SetupComponentList(int group);
  // Fills "data_units" with the data units of the item's sensor; *units receives their unit
  // numbers. Answers as SetupGroupList.
  int SetupDunitsList(std::vector<int> *units);
  // Without a scan (the item's scan unit -1) makes the scan units list and its label
  // insensitive and answers 1 with no units; otherwise makes them sensitive and fills
  // "scan_units" with the scan units of the item's sensor, *units their unit numbers. Answers
  // as SetupGroupList.
  int SetupSunitsList(std::vector<int> *units);
  // Whether the cut-off fields pass CutoffProblem; a refusal shows its message. On success
  // *cutoffs holds them.
  bool CheckCutoff(Cutoffs *cutoffs);
  // Ok: refuses bad cut-offs, a missing group, sensor, data unit or (with a scan) scan unit
  // selection, and a sensor the KEBO description cannot name, each with a message and
  // storing nothing. Otherwise stores the rows, the sensor, the unit values, the extra rows
  // (none for a QVT sensor), the cut-offs, clears the change marks, refreshes the item's row in
  // the Data Items list and answers true.
  bool Apply();
  // A QVT item: the extra-row label and toggles insensitive (their states stay). A ZOLK item:
  // the label sensitive and each toggle sensitive when the source offers its row (the item's
  // Mask) and set by the item's Ancillary.
  void ConfigureAncillary(bool qvt);

  // Refusal: an "Error!" dialog over the form (a line on standard output without one).
  void ErrorPrompt(const std::string &msg);

 protected:
  static void ChgComponentCallback(Widget w, XtPointer record, XtPointer call);
  static void ChgGroupCallback(Widget w, XtPointer record, XtPointer call);
  static void SetScanValue2Callback(Widget w, XtPointer record, XtPointer call);
  static void EnactCancelCallback(Widget w, XtPointer record, XtPointer call);
  static void OkEnactedCallback(Widget w, XtPointer record, XtPointer call);

  Dsrc_form *owner = nullptr;
  Widget form = nullptr;
  Widget calibration = nullptr, pitch = nullptr, stopAz = nullptr, startAz = nullptr;
  Widget ancillaryLabel = nullptr;
  Widget componentLabel = nullptr, componentWindow = nullptr, component = nullptr;
  Widget groupLabel = nullptr, groupWindow = nullptr, group = nullptr;
  Widget upCut = nullptr, upLabel = nullptr;
  Widget lowCut = nullptr, lowLabel = nullptr;
  Widget sunitsWindow = nullptr, scanUnits = nullptr, sunitsLabel = nullptr;
  Widget dunitsLabel = nullptr, dunitsWindow = nullptr, dataUnits = nullptr;
  Widget cancelButton = nullptr, okButton = nullptr;

 private:
  // The data key of the owner's source.
  DataKey Key() const;
  // Fills list with the unit texts of dataType's record number; answers as SetupGroupList.
  int FillUnits(Widget list, int dataType, int number, const std::vector<int> &units);
  // Selects row (from 1) of a unit list and sets *unit to its unit number; false, with
  // nothing selected, when the row lies outside units.
  bool SelectUnit(Widget list, const std::vector<int> &units, int row, int *unit);
  // The toggles with their Ancillary bits.
  struct Toggle {
    Widget widget;
    uint8_t bit;
  };
  std::vector<Toggle> Toggles();
  // The cut-off fields show low and up.
  void ShowCutoffs(float low, float up);
  // Remembers the item's sensor and change marks as what Cancel puts back.
  void KeepSensor();
  void LayOut();

  Att_Data *attributes_;
  UICallbackRecords records_;
  UICallbackRecord popdownRecord_{};  // {this, 0} on the shell's popdown callbacks
  // What Cancel puts back.
  int16_t keptSensor_ = -1;
  uint8_t keptChgSensor_ = 0;
  uint8_t keptChgUscan_ = 0;
};
