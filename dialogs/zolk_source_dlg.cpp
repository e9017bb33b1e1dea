// The "ZOLK Source" dialog: its widgets, the walk down the hierarchy in one list, Reset, Apply
// and the plain-function interface.
#include "dialogs/zolk_source_dlg.h"

#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/ScrolledW.h>
#include <Xm/TextF.h>

#include <algorithm>
#include <cstdint>

#include "blocks/zolk_hier.h"
#include "blocks/zolk_levels.h"
#include "ui/bx_support.h"
#include "ui/widget_helpers.h"

namespace {

// The class's resource data: no default resources, an empty application-default table.
String default_resources[] = {nullptr};
// No resource defaults for this class; the null entries end each table.
_UIAppDefault app_defaults[] = {{nullptr, nullptr, nullptr, nullptr}};
UIClassResources class_resources = {default_resources, app_defaults, true};

// Callbacks routed through records: list help and selection, Cancel, Ok, five level buttons.
constexpr int kCallbackCount = 9;

// Help texts of the levels and the buttons.
const char kVirtualHelp[] =
    "\n"
    "Virtual:\n"
    "\n"
    "   This list represents the available virtual (or\n"
    "logical) instruments for the selected Project,\n"
    "Satellite, Experiment, and Instrument combination.\n"
    "The virtual instruments refer to the logical\n"
    "components of the instrument which could be due to\n"
    "sample rate, sample type, etc.  Four-letter\n"
    "acronyms appropriately selected are used for naming\n"
    "the virtual instruments.";
const char kInstrumentHelp[] =
    "\n"
    "Instrument:\n"
    "\n"
    "   This list represents the available instruments\n"
    "for the chosen Project, Satellite, and Experiment \n"
    "combination.  Instruments usually refer to the\n"
    "physical components of the 'parent' experiment\n"
    "flown on the spacecraft.  In some cases the\n"
    "experiment and instrument are one and the same.\n"
    "Acronyms are used where appropriate.";
const char kExperimentHelp[] =
    "\n"
    "Experiment:\n"
    "\n"
    "   This list represents the available experiments\n"
    "for the chosen Project and Satellite combination.\n"
    "The experiments usually refer to the 'parent'\n"
    "physical instruments flown on the spacecrafts.\n"
    "Acronyms are used where appropriate.";
const char kProjectHelp[] =
    "\n"
    "Project:\n"
    "\n"
    "   This list represents the current projects\n"
    "supported by this version of ORMAK.  Acronyms\n"
    "are used where appropriate.";
const char kSatelliteHelp[] =
    "\n"
    "Satellite:\n"
    "\n"
    "   This list represents the available satellites\n"
    "(or spacecrafts) for the Project selected.  Some\n"
    "Projects have only one spacecraft associated with\n"
    "them and others have multiple spacecrafts.\n"
    "Acronyms are used where appropriate.";
const char kCancelHelp[] =
    "\n"
    "   Use the Cancel button to get back the latest\n"
    "saved selections.";
const char kOkHelp[] =
    "\n"
    "   Use the Ok button to save selections.  Note\n"
    "that unpinning the dialog also saves current\n"
    "selections.";

// One level row: its button (name and label at creation), its field and their help text.
struct LevelRow {
  // The widget name and label of the level's button, the widget name of its read-only text field,
  // and the help shown by both.
  const char *button;
  const char *label;
  const char *field;
  const char *help;
};

// Indexed by level value throughout (kFieldOrder, create, Attach), so row i must describe level i,
// from project to virtual.
const LevelRow kLevelRows[ZS_ITEM_COUNT] = {
    {"projButton", "Project:", "projLabel", kProjectHelp},
    {"satButton", "Satellite:", "satLabel", kSatelliteHelp},
    {"expButton", "Experiment:", "expLabel", kExperimentHelp},
    {"instButton", "Instrument:", "instLabel", kInstrumentHelp},
    {"vinstButton", "Virtual:", "vinstLabel", kVirtualHelp},
};

// The fields in the order they are created, with their widths (0: the field's own).
const struct {
  // A width of 0 leaves the field at its default width; create sets only the positive ones.
  int level;
  int width;
} kFieldOrder[] = {{ZL_VIRTUAL, 156},
                   {ZL_INSTRUMENT, 156},
                   {ZL_EXPERIMENT, 156},
                   {ZL_PROJECT, 0},
                   {ZL_SATELLITE, 156}};

// One hook shared by every form in the program. Apply calls it with the source block and owner
// after storing a choice; null means no call.
ZolkSourceChangeHook change_hook = nullptr;

// Levels outside project..virtual, as ZolkLevelOf may report for other nodes, are ignored by every
// handler.
bool IsDialogLevel(int level) { return level >= ZL_PROJECT && level <= ZL_VIRTUAL; }

// The level travels as the button's client data and is unpacked through intptr_t in ButtonSelect.
XtPointer LevelData(int level) { return reinterpret_cast<XtPointer>(static_cast<intptr_t>(level)); }

XtPointer HelpData(const char *text) { return const_cast<char *>(text); }

// The list's namer: the node's name.
void NodeNamer(char *buffer, size_t, void *node, int index) {
  // Compile-time check that each list entry's name buffer holds everything the hierarchy namer may
  // write.
  static_assert(static_cast<int>(XME_LIST_NAME_SIZE) >= static_cast<int>(STRHIER_NAMER_SIZE),
                "the list holds the namer's text");
  StrHierNamer(buffer, node, index);
}

// A managed push button with the label text, not reached by keyboard traversal, whose help
// shows help.
Widget CreateButton(const char *name, Widget form, const char *label, const char *help) {
  Widget button =
      XtVaCreateManagedWidget(name, xmPushButtonWidgetClass, form, XmNtraversalOn, False, nullptr);
  SetConvertedLabel(button, label);
  XtAddCallback(button, XmNhelpCallback, BxHelpCB, HelpData(help));
  return button;
}

// Unmapped but still managed, a hidden row keeps its geometry, so the form attachments of the rows
// below do not move.
void ShowWidget(Widget w, bool shown) { XtSetMappedWhenManaged(w, shown ? True : False); }

}  // namespace

ZolkSourceForm::ZolkSourceForm(const char *name) : UIComponent(name) {}

ZolkSourceForm::ZolkSourceForm(const char *name, Widget parent) : UIComponent(name) {
  create(parent);
}

ZolkSourceForm::~ZolkSourceForm() = default;

const char *ZolkSourceForm::className() { return "ZolkSourceForm"; }

void ZolkSourceForm::create(Widget parent) {
  // The records must exist before any records_.add, and their number must cover the nine callbacks
  // added below.
  records_.allocate(kCallbackCount);
  mergeClassResources(parent, class_resources, nullptr);
  for (WidgetClass widgetClass :
       {xmFormWidgetClass, xmLabelWidgetClass, xmTextFieldWidgetClass, xmScrolledWindowWidgetClass,
        xmListWidgetClass, xmPushButtonWidgetClass})
    XtInitializeWidgetClass(widgetClass);

  form = XtVaCreateWidget(_name.c_str(), xmFormWidgetClass, parent, XmNautoUnmanage, False,
                          XmNresizePolicy, XmRESIZE_GROW, nullptr);
  // _w is set before installDestroyHandler so the handler watches the form.
  _w = form;
  installDestroyHandler();

  // An invisible label that splits the form into columns. Attach places its left edge at 60% of
  // the width; the fields attach to its right, and the level buttons and Cancel to its left.
  strut = XtVaCreateManagedWidget("strut", xmLabelWidgetClass, form, XmNmappedWhenManaged, False,
                                  XmNx, 248, XmNy, 10, XmNwidth, 10, XmNheight, 10, nullptr);
  for (const auto &field : kFieldOrder) {
    const LevelRow &row = kLevelRows[field.level];
    Widget text =
        XtVaCreateManagedWidget(row.field, xmTextFieldWidgetClass, form, XmNtraversalOn, False,
                                XmNeditable, False, XmNcursorPositionVisible, False, nullptr);
    if (field.width > 0) XtVaSetValues(text, XmNwidth, field.width, nullptr);
    XtAddCallback(text, XmNhelpCallback, BxHelpCB, HelpData(row.help));
    // levelField is filled by level, not by creation order.
    levelField[field.level] = text;
  }

  allList_sw = XtVaCreateManagedWidget("allList_sw", xmScrolledWindowWidgetClass, form,
                                       XmNscrollingPolicy, XmAPPLICATION_DEFINED, XmNx, 10, XmNy,
                                       30, XmNwidth, 144, XmNheight, 205, nullptr);
  allList = XtVaCreateManagedWidget("allList", xmListWidgetClass, allList_sw, XmNtraversalOn, False,
                                    XmNselectionPolicy, XmSINGLE_SELECT, XmNlistSizePolicy,
                                    XmRESIZE_IF_POSSIBLE, XmNwidth, 144, XmNheight, 205, nullptr);
  records_.add(allList, XmNhelpCallback, ListHelpCBCallback, this, nullptr);
  records_.add(allList, XmNsingleSelectionCallback, ListSelectCallback, this, nullptr);

  allList_sw_label = XtVaCreateManagedWidget("allList_sw_label", xmLabelWidgetClass, form, XmNx, 10,
                                             XmNy, 10, XmNwidth, 94, XmNheight, 20, nullptr);
  SetConvertedLabel(allList_sw_label, "Projects");

  reset = CreateButton("reset", form, "Cancel", kCancelHelp);
  XtVaSetValues(reset, XmNx, 202, XmNy, 175, XmNheight, 29, nullptr);
  records_.add(reset, XmNactivateCallback, ZolkSensorResetCallback, this, nullptr);
  apply = CreateButton("apply", form, "Ok", kOkHelp);
  XtVaSetValues(apply, XmNx, 164, XmNy, 175, XmNheight, 29, nullptr);
  records_.add(apply, XmNactivateCallback, ZolkSensorApplyCallback, this, nullptr);

  // The buttons are made from virtual up to project. Each button's record carries its level, which
  // ButtonSelect reads back.
  for (int level = ZL_VIRTUAL; level >= ZL_PROJECT; --level) {
    const LevelRow &row = kLevelRows[level];
    levelButton[level] = CreateButton(row.button, form, row.label, row.help);
    records_.add(levelButton[level], XmNactivateCallback, ButtonSelectCallback, this,
                 LevelData(level));
  }
  Attach();
}

void ZolkSourceForm::Attach() {
  XtVaSetValues(allList_sw_label, XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 10,
                XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 10, nullptr);
  XtVaSetValues(strut, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, 60, nullptr);
  Widget above = allList_sw_label;
  for (int level = ZL_PROJECT; level <= ZL_VIRTUAL; ++level) {
    // Rows stack from project down: the project field sits 5 below the list label, each later
    // field 2 below the one above.
    XtVaSetValues(levelField[level], XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, above,
                  XmNtopOffset, level == ZL_PROJECT ? 5 : 2, XmNleftAttachment, XmATTACH_WIDGET,
                  XmNleftWidget, strut, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 10,
                  nullptr);
    // Each button's bottom lines up with its field's bottom, and its right edge is the strut.
    XtVaSetValues(levelButton[level], XmNbottomAttachment, XmATTACH_OPPOSITE_WIDGET,
                  XmNbottomWidget, levelField[level], XmNrightAttachment, XmATTACH_WIDGET,
                  XmNrightWidget, strut, nullptr);
    above = levelField[level];
  }
  // The list starts level with the project field and stretches to the bottom, stopping 10 left of
  // Ok.
  XtVaSetValues(allList_sw, XmNtopAttachment, XmATTACH_OPPOSITE_WIDGET, XmNtopWidget,
                levelField[ZL_PROJECT], XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 10,
                XmNbottomAttachment, XmATTACH_FORM, XmNbottomOffset, 10, XmNrightAttachment,
                XmATTACH_WIDGET, XmNrightWidget, apply, XmNrightOffset, 10, nullptr);
  XtVaSetValues(reset, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, levelButton[ZL_VIRTUAL],
                XmNtopOffset, 10, XmNrightAttachment, XmATTACH_OPPOSITE_WIDGET, XmNrightWidget,
                strut, nullptr);
  XtVaSetValues(apply, XmNtopAttachment, XmATTACH_OPPOSITE_WIDGET, XmNtopWidget, reset,
                XmNrightAttachment, XmATTACH_WIDGET, XmNrightWidget, reset, XmNrightOffset, 10,
                nullptr);
}

void ZolkSourceForm::ListHelpCBCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&ZolkSourceForm::ListHelpCB, w, record, call);
}
void ZolkSourceForm::ListSelectCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&ZolkSourceForm::ListSelect, w, record, call);
}
void ZolkSourceForm::ZolkSensorResetCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&ZolkSourceForm::ZolkSensorReset, w, record, call);
}
void ZolkSourceForm::ZolkSensorApplyCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&ZolkSourceForm::ZolkSensorApply, w, record, call);
}
void ZolkSourceForm::ButtonSelectCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&ZolkSourceForm::ButtonSelect, w, record, call);
}

void ZolkSourceForm::ListHelpCB(Widget, XtPointer, XtPointer call) {
  LinkNode_s *nodes = ListedNodes();
  if (nodes == nullptr) return;
  const int level = ZolkLevelOf(static_cast<StrHierNode *>(nodes->data));
  // List help shows the help of the level whose items are listed, taken from the first listed
  // node. An empty list gives no help.
  if (IsDialogLevel(level)) XtCallCallbacks(levelButton[level], XmNhelpCallback, call);
}

void ZolkSourceForm::ListSelect(Widget, XtPointer, XtPointer) {
  auto *node = static_cast<StrHierNode *>(XmeListSelection(allList));
  if (node == nullptr) return;
  const int level = ZolkLevelOf(node);
  if (!IsDialogLevel(level)) return;
  ShowLevel(level);
  HideOtherLevels(level);
  SetLevelText(level, node->name);
  if (level == ZL_VIRTUAL) return;
  LinkNode_s *children = ZolkNextItems(node);
  if (children == nullptr) return;
  ShowChoices(ZolkLevelListLabel(ZolkNextLevel(level, DataTypeOf(node))), children);
  // Selecting with notify True runs ListSelect again for the only child. A chain of single choices
  // therefore descends on its own until a level offers several choices or virtual is reached.
  if (LinkCount(children) == 1) XmListSelectPos(allList, 1, True);  // passes a single choice
}

void ZolkSourceForm::ZolkSensorReset(Widget, XtPointer, XtPointer) {
  Reset();
  unmanage();
}

void ZolkSourceForm::ZolkSensorApply(Widget, XtPointer, XtPointer) {
  Apply();
  unmanage();
}

void ZolkSourceForm::ButtonSelect(Widget, XtPointer levelData, XtPointer) {
  const int level = static_cast<int>(reinterpret_cast<intptr_t>(levelData));
  // Without listed nodes there is no parent to list choices from.
  if (ListedNodes() == nullptr || !IsDialogLevel(level)) return;
  StrHierNode *chosen = ListedParent();
  HideOtherLevels(level);
  // The pressed level's row stays visible and deeper rows are hidden. The list shows ZolkPrevItems
  // of the listed nodes' parent for that level, under the level's item label.
  ShowChoices(ZolkLevelItemLabel(level), ZolkPrevItems(chosen, level));
}

void ZolkSourceForm::DlgCreate(Widget shell, ZolkSource *sourceBlock, void *ownerOfSource) {
  // The source and owner are stored before create and Reset, because Reset reads source.
  source = sourceBlock;
  owner = ownerOfSource;
  create(shell);
  manage();
  Reset();
}

// Only the pointer changes; the fields show the old block until the next Reset.
void ZolkSourceForm::setZolkSourceData(ZolkSource *sourceBlock) { source = sourceBlock; }

void ZolkSourceForm::Reset() {
  // -1 hides every row, project included.
  HideOtherLevels(-1);
  StrHierNode *node = nullptr;
  bool lost = false;  // a stored name the configuration lacks ended the walk in the hierarchy
  int level = ZL_PROJECT;
  for (; level < ZL_VIRTUAL; ++level) {
    const Data &item = source->items[level];
    // The walk stops at the first level with value -1 or empty text. For example, project "A"
    // followed by a satellite of -1 lists A's children under the satellite list label.
    if (item.value == -1 || item.text[0] == '\0') break;
    SetLevelText(level, item.text);
    ShowLevel(level);
    // Once a name is not found, node stays null and lost stays true. The remaining stored names
    // are still shown in their fields.
    if (!lost) node = ZolkNextHier(node, item.text);
    lost = node == nullptr;
  }
  // A lost walk lists the projects, under their own label.
  ShowChoices(ZolkLevelListLabel(lost ? ZL_PROJECT : level), ZolkNextItems(node));
  const Data &virtualItem = source->items[ZL_VIRTUAL];
  // Virtual is shown only when all four levels above it were stored. It is selected in the list
  // only when the walk found every one of them.
  if (level != ZL_VIRTUAL || virtualItem.value == -1 || virtualItem.text[0] == '\0') return;
  if (!lost) XmeListSelectItem(allList, virtualItem.text);
  SetLevelText(ZL_VIRTUAL, virtualItem.text);
  ShowLevel(ZL_VIRTUAL);
}

void ZolkSourceForm::Apply() {
  auto *node = static_cast<StrHierNode *>(XmeListSelection(allList));
  // With nothing selected, the stored choice is the node whose children are listed, one level
  // above them.
  if (node == nullptr) node = ListedParent();
  ZolkSensorSourcePtr chosen(ZolkSensorSourceFromStrHier(node));
  *source = chosen->source;
  if (change_hook != nullptr) change_hook(source, owner);
}

void ZolkSourceForm::ShowLevel(int level) {
  if (!IsDialogLevel(level)) return;
  XmeLabelSet(levelButton[level], ZolkLevelItemLabel(level));
  ShowWidget(levelButton[level], true);
  ShowWidget(levelField[level], true);
}

void ZolkSourceForm::HideOtherLevels(int level) {
  // The max with 0 lets -1 hide from project on.
  for (int deeper = std::max(level + 1, 0); deeper <= ZL_VIRTUAL; ++deeper) {
    ShowWidget(levelButton[deeper], false);
    ShowWidget(levelField[deeper], false);
  }
}

void ZolkSourceForm::SetLevelText(int level, const char *text) {
  if (IsDialogLevel(level)) XmTextFieldSetString(levelField[level], const_cast<char *>(text));
}

void ZolkSourceForm::ListInit(Widget list, LinkNode_s *nodes) {
  XmeListInit(list, nodes, NodeNamer);
}

LinkNode_s *ZolkSourceForm::ListedNodes() {
  XtPointer nodes = nullptr;
  // The list widget keeps its node list in XmNuserData; null means nothing is listed.
  XtVaGetValues(allList, XmNuserData, &nodes, nullptr);
  return static_cast<LinkNode_s *>(nodes);
}

StrHierNode *ZolkSourceForm::ListedParent() {
  LinkNode_s *nodes = ListedNodes();
  // The parent of the first listed node: the node whose choices the list shows.
  return nodes != nullptr ? static_cast<StrHierNode *>(nodes->data)->parent : nullptr;
}

void ZolkSourceForm::ShowChoices(const char *label, LinkNode_s *nodes) {
  XmeLabelSet(allList_sw_label, label);
  ListInit(allList, nodes);
}

void SetZolkSourceChangeHook(ZolkSourceChangeHook hook) { change_hook = hook; }

ZolkSourceForm *ZolkSourceDlgCreate(Widget parent, ZolkSource *source, void *owner) {
  Widget shell = XtVaCreatePopupShell("zolkSourceDlg", xmDialogShellWidgetClass, parent, XmNtitle,
                                      "ZOLK Source", XmNallowShellResize, False, nullptr);
  // The caller owns the form and releases it with ZolkSourceDlgDestroy.
  auto *form = new ZolkSourceForm("zolkSourceForm");
  form->DlgCreate(shell, source, owner);
  // Shell resizing is turned off again after the form is built and managed.
  XtVaSetValues(shell, XmNallowShellResize, False, nullptr);
  return form;
}

void ZolkSourceDlgShow(ZolkSourceForm *form) {
  // Reset runs before managing, so the dialog reopens on the stored source and drops any unsaved
  // list choice.
  form->Reset();
  form->manage();
}

void ZolkSourceDlgReset(ZolkSourceForm *form) { form->Reset(); }

void ZolkSourceDlgDestroy(ZolkSourceForm *form) {
  if (form == nullptr) return;
  // The shell is read before delete, since the form's base widget cannot be reached afterwards.
  Widget shell = form->baseWidget() != nullptr ? XtParent(form->baseWidget()) : nullptr;
  delete form;
  if (shell != nullptr) XtDestroyWidget(shell);
}

void ChangeZolkSourceDataStructure(ZolkSource *source, ZolkSourceForm *form) {
  // Only the pointer is swapped; nothing is redisplayed until Reset.
  form->setZolkSourceData(source);
}
