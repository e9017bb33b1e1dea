// The "ZOLK Source" dialog: the user chooses the job's data source, one virtual instrument, by
// walking down the five levels of the configuration hierarchy (project, satellite, experiment,
// instrument, virtual instrument) in one list; each choice shows on its level's row, and a
// level's button goes back up to that level. Ok writes the chosen path into the job's source
// block and tells the application through the source-change hook; Cancel throws the choices
// away and shows the stored source again. The main window reaches it through the ZolkSourceDlg
// functions at the end.
#pragma once
#include <X11/Intrinsic.h>

#include "blocks/zolk_source.h"
#include "catalogue/util/linklist.h"
#include "catalogue/util/strhier.h"
#include "ui/ui_component.h"

class ZolkSourceForm : public UIComponent {
 public:
  // No widgets until create() (DlgCreate).
  explicit ZolkSourceForm(const char *name);
  // The same, then create(parent).
  ZolkSourceForm(const char *name, Widget parent);
  // Frees the callback records; the base destroys the widgets.
  ~ZolkSourceForm() override;

  // "ZolkSourceForm".
  const char *className() override;
  // Builds the form named like the component under parent: the list "allList" (in the scrolled
  // window "allList_sw", labelled by "allList_sw_label"), the five level rows (buttons
  // "projButton", "satButton", "expButton", "instButton", "vinstButton" beside the read-only
  // fields "projLabel", "satLabel", "expLabel", "instLabel", "vinstLabel"), Cancel ("reset")
  // and Ok ("apply"), each with its help text.
  virtual void create(Widget parent);

  // Xt callbacks, each with its static twin (suffix Callback) registered through a record.
  // Help on the list: the help of the level the list shows (its button's help callbacks).
  virtual void ListHelpCB(Widget w, XtPointer, XtPointer call);
  // A list item chosen: shows it on its level's row, hides the deeper rows and, above the
  // virtual instrument, lists the next level; a level with a single choice is chosen at once.
  virtual void ListSelect(Widget w, XtPointer, XtPointer call);
  // Cancel: Reset(), then hides the dialog.
  virtual void ZolkSensorReset(Widget w, XtPointer, XtPointer call);
  // Ok: Apply(), then hides the dialog.
  virtual void ZolkSensorApply(Widget w, XtPointer, XtPointer call);
  // A level button (client data: the level, 0 to 4): hides the deeper rows and lists the
  // choices of that level under the choice above it, with nothing selected.
  virtual void ButtonSelect(Widget w, XtPointer level, XtPointer call);

  // Keeps source (the block the dialog edits) and owner (handed to the source-change hook),
  // builds the widgets under shell, shows the dialog and the stored source.
  void DlgCreate(Widget shell, ZolkSource *source, void *owner);
  // Points the dialog at another source block; nothing is shown again.
  void setZolkSourceData(ZolkSource *source);
  // Shows the levels stored in the source block, from the project down to the first level that
  // is unset (value -1 or an empty name), and lists the choices below the last one shown. A
  // stored name the configuration lacks ends the walk in the hierarchy there: its row and the
  // rows below still show the stored names and the list offers the projects, labelled so.
  void Reset();
  // Writes the chosen path into the source block: the selected node, or with nothing selected
  // the node whose children the list shows (none for the projects), gives the names and numbers
  // from the project down to its level, the deeper levels unset, and the data key (0 without a
  // virtual instrument); the extension becomes empty. Then runs the source-change hook.
  void Apply();

  // Shows the row of level (0 to 4), its button labelled ZolkLevelItemLabel(level).
  void ShowLevel(int level);
  // Hides the rows of the levels deeper than level; -1 hides all five.
  void HideOtherLevels(int level);
  // Puts text into the field of level (0 to 4).
  void SetLevelText(int level, const char *text);
  // Lists the names of nodes (StrHierNode*) in list, keeping nodes as its user data.
  void ListInit(Widget list, LinkNode_s *nodes);

 protected:
  static void ListHelpCBCallback(Widget w, XtPointer record, XtPointer call);
  static void ListSelectCallback(Widget w, XtPointer record, XtPointer call);
  static void ZolkSensorResetCallback(Widget w, XtPointer record, XtPointer call);
  static void ZolkSensorApplyCallback(Widget w, XtPointer record, XtPointer call);
  static void ButtonSelectCallback(Widget w, XtPointer record, XtPointer call);

  ZolkSource *source = nullptr;  // the block the dialog edits; not owned
  void *owner = nullptr;         // handed to the source-change hook; not owned
  Widget form = nullptr;
  Widget strut = nullptr;
  Widget levelField[ZS_ITEM_COUNT] = {};   // by level: projLabel ... vinstLabel
  Widget levelButton[ZS_ITEM_COUNT] = {};  // by level: projButton ... vinstButton
  Widget allList_sw = nullptr;
  Widget allList = nullptr;
  Widget allList_sw_label = nullptr;
  Widget reset = nullptr;
  Widget apply = nullptr;

 private:
  // The nodes the list shows (its user data); null when it is empty.
  LinkNode_s *ListedNodes();
  // The node whose children the list shows: the parent of the first listed node.
  StrHierNode *ListedParent();
  // Lists nodes under the label text.
  void ShowChoices(const char *label, LinkNode_s *nodes);
  // The form attachments of the children.
  void Attach();

  UICallbackRecords records_;
};

// The application's hook that Ok runs after the source block was written: source is the block,
// owner the owner given to ZolkSourceDlgCreate.
typedef void (*ZolkSourceChangeHook)(ZolkSource *source, void *owner);
// Makes Ok run hook (null: none, the start).
void SetZolkSourceChangeHook(ZolkSourceChangeHook hook);

// Creates the dialog shell "zolkSourceDlg" titled "ZOLK Source" (not resized by its child) as a
// popup child of parent, builds the form "zolkSourceForm" in it over source and shows it.
ZolkSourceForm *ZolkSourceDlgCreate(Widget parent, ZolkSource *source, void *owner);
// Shows the stored source again (Reset) and the dialog.
void ZolkSourceDlgShow(ZolkSourceForm *form);
// Shows the stored source again, shown or not.
void ZolkSourceDlgReset(ZolkSourceForm *form);
// Deletes the dialog made by ZolkSourceDlgCreate with its shell; null is ignored.
void ZolkSourceDlgDestroy(ZolkSourceForm *form);
// Points the dialog at another source block (setZolkSourceData).
void ChangeZolkSourceDataStructure(ZolkSource *source, ZolkSourceForm *form);
