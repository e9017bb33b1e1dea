// The list, option-menu, label and resource helpers and the builder support on real widgets.
#include <gtest/gtest.h>

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Text.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/window_harness.h"
#include "ui/bx_support.h"
#include "ui/widget_helpers.h"

namespace {

// Each test gets a form with a five-row list in a top-level shell. The converters are registered
// for CONVERT and for the typed resources below.
class HelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell = window_test::MakeTopLevelShell();
    form = XtVaCreateManagedWidget("form", xmFormWidgetClass, shell, nullptr);
    list =
        XtVaCreateManagedWidget("list", xmListWidgetClass, form, XmNvisibleItemCount, 5, nullptr);
    RegisterBxConverters(window_test::App());  // as every form's create does
  }
  // The widgets are destroyed first, then the link list whose nodes the list items refer to.
  void TearDown() override {
    XtDestroyWidget(shell);
    window_test::Pump();
    LinkListFree(nodes);
  }
  Widget shell = nullptr;
  Widget form = nullptr;
  Widget list = nullptr;
  LinkNode_s *nodes = nullptr;
};

// Node data are addresses into this array, so XmeListSelection can be checked by pointer.
int node_values[3] = {10, 20, 30};
std::vector<int> namer_indexes;

// Records each index it is called with and names the row after the int its data points at, writing
// at most size bytes.
void RowNamer(char *buffer, size_t size, void *data, int index) {
  namer_indexes.push_back(index);
  std::snprintf(buffer, size, "row %d", *static_cast<int *>(data));
}

// Fills the whole buffer and leaves no NUL: the list must still end the text.
void GreedyNamer(char *buffer, size_t size, void *, int) { std::memset(buffer, 'x', size); }

int selections = 0;
void CountSelection(Widget, XtPointer, XtPointer) { ++selections; }

// List positions count from 1 and 0 means none, while the namer receives indexes from 0. With
// nothing selected, position 0 and two null answers are expected.
TEST_F(HelperTest, ListInitNumbersRowsFromOneAndNamesFromZero) {
  for (int &value : node_values) nodes = LinkAppend(nodes, &value);
  namer_indexes.clear();
  XmeListInit(list, nodes, RowNamer);
  EXPECT_EQ(window_test::ListItems(list), (std::vector<std::string>{"row 10", "row 20", "row 30"}));
  EXPECT_EQ(namer_indexes, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(XmeListItemPos(list, "row 20"), 2);
  EXPECT_EQ(XmeListItemPos(list, "row 40"), 0);

  // Nothing selected.
  EXPECT_EQ(XmeListPosition(list), 0);
  EXPECT_EQ(XmeListItem(list), nullptr);
  EXPECT_EQ(XmeListSelection(list), nullptr);

  window_test::SelectListItem(list, 3);
  EXPECT_EQ(XmeListPosition(list), 3);
  EXPECT_EQ(XmeListSelection(list), &node_values[2]);
  char *item = XmeListItem(list);
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item, "row 30");
  XtFree(item);
}

TEST_F(HelperTest, NamerBufferIsBounded) {
  nodes = LinkAppend(nodes, &node_values[0]);
  XmeListInit(list, nodes, GreedyNamer);
  ASSERT_EQ(window_test::ListItems(list).size(), 1u);
  // GreedyNamer writes size bytes of 'x', yet the item shown holds XME_LIST_NAME_SIZE - 1 of them,
  // so the text ends inside the bound.
  EXPECT_EQ(window_test::ListItems(list)[0], std::string(XME_LIST_NAME_SIZE - 1, 'x'));
}

// XmeListInitStr shows each node's data as a string, and selecting by text runs the browse
// callback once. XmeListAddItem at 1 puts an item first, and at 0 it appends the item.
TEST_F(HelperTest, ListInitStrSelectItemAndAddItem) {
  ASSERT_TRUE(window_test::ShowShell(shell));
  char alpha[] = "alpha", beta[] = "beta";
  nodes = LinkAppend(LinkAppend(nullptr, alpha), beta);
  XmeListInitStr(list, nodes);
  EXPECT_EQ(window_test::ListItems(list), (std::vector<std::string>{"alpha", "beta"}));
  EXPECT_TRUE(window_test::IsShown(list));

  XtAddCallback(list, XmNbrowseSelectionCallback, CountSelection, nullptr);
  selections = 0;
  XmeListSelectItem(list, "beta");
  EXPECT_EQ(selections, 1);
  EXPECT_EQ(XmeListSelection(list), beta);

  XmeListAddItem(list, "first", 1);
  XmeListAddItem(list, "last", 0);
  EXPECT_EQ(window_test::ListItems(list),
            (std::vector<std::string>{"first", "alpha", "beta", "last"}));
}

TEST_F(HelperTest, SelectionBeyondTheNodesIsNull) {
  nodes = LinkAppend(nullptr, &node_values[0]);
  XmeListInit(list, nodes, RowNamer);
  XmeListAddItem(list, "extra", 0);
  // Row 2 is an added item with no node behind it.
  window_test::SelectListItem(list, 2);
  EXPECT_EQ(XmeListSelection(list), nullptr);
}

// Indexed by the client data, 0 to 2, that each entry was given.
int activations[3];
void CountActivation(Widget, XtPointer index, XtPointer) {
  ++activations[reinterpret_cast<intptr_t>(index)];
}

// widgets holds the option menu at 0, its pulldown at 1 and the entries from 2 on, the layout
// XmeOptionMenuSet takes. Setting index i runs only entry i's activate callback, once, and makes
// widgets[i + 2] the menu history.
TEST_F(HelperTest, OptionMenuSetRunsTheEntryOnce) {
  Widget widgets[5];
  widgets[1] = XmCreatePulldownMenu(form, const_cast<char *>("pulldown"), nullptr, 0);
  for (int i = 0; i < 3; ++i) {
    const std::string name = "entry" + std::to_string(i);
    widgets[i + 2] =
        XtVaCreateManagedWidget(name.c_str(), xmPushButtonWidgetClass, widgets[1], nullptr);
    XtAddCallback(widgets[i + 2], XmNactivateCallback, CountActivation,
                  reinterpret_cast<XtPointer>(static_cast<intptr_t>(i)));
  }
  Arg args[1];
  XtSetArg(args[0], XmNsubMenuId, widgets[1]);
  widgets[0] = XmCreateOptionMenu(form, const_cast<char *>("option"), args, 1);
  XtManageChild(widgets[0]);
  // Zeroed after the menu is built, so only activations caused by XmeOptionMenuSet are counted.
  std::memset(activations, 0, sizeof activations);

  XmeOptionMenuSet(widgets, 0);
  EXPECT_EQ(activations[0], 1);
  EXPECT_EQ(activations[1] + activations[2], 0);
  EXPECT_EQ(XmeOptionMenuPosition(widgets[0]), 0);

  XmeOptionMenuSet(widgets, 2);
  EXPECT_EQ(activations[2], 1);
  EXPECT_EQ(activations[0], 1);
  EXPECT_EQ(XmeOptionMenuPosition(widgets[0]), 2);
  Widget history = nullptr;
  XtVaGetValues(widgets[0], XmNmenuHistory, &history, nullptr);
  EXPECT_EQ(history, widgets[4]);
}

TEST_F(HelperTest, LabelSet) {
  Widget label = XtVaCreateManagedWidget("label", xmLabelWidgetClass, form, nullptr);
  XmeLabelSet(label, "Start Time");
  EXPECT_EQ(window_test::LabelText(label), "Start Time");
  // A newline in the text comes out as a line break in the label.
  XmeLabelSet(label, "two\nlines");
  EXPECT_EQ(window_test::LabelText(label), "two\nlines");
}

// Each resource is read at its own size: a 64-bit pointer, a Dimension, a negative Position and a
// Boolean. A wrong size would lose the high bits or the sign.
TEST_F(HelperTest, GetValueReadsEachResourceAtItsSize) {
  Widget label = XtVaCreateManagedWidget("label", xmLabelWidgetClass, form, nullptr);
  XmeLabelSet(label, "Text");
  // A pointer with bits above the low 32.
  const auto pointer = static_cast<uintptr_t>(0x123456789abcULL);
  XtVaSetValues(label, XmNuserData, pointer, XmNwidth, 300, XmNx, -5, XmNsensitive, False, nullptr);
  EXPECT_EQ(static_cast<uintptr_t>(XtGetValue(label, XmNuserData)), pointer);
  EXPECT_EQ(XtGetValue(label, XmNwidth), 300);
  EXPECT_EQ(XtGetValue(label, XmNx), -5);
  EXPECT_EQ(XtGetValue(label, XmNsensitive), False);
  EXPECT_EQ(XtGetValue(label, XmNleftOffset), 0);  // a constraint resource of the form

  // The label string comes back as a copy, which is freed once compared.
  auto text = reinterpret_cast<XmString>(XtGetValue(label, XmNlabelString));
  XmString expected = XmStringCreateLocalized(const_cast<char *>("Text"));
  EXPECT_TRUE(XmStringCompare(text, expected));
  XmStringFree(expected);
  XmStringFree(text);
}

TEST_F(HelperTest, LabelledWidgetsTakeTheirTextWhenItConverts) {
  // The widget comes back managed, as a child of form with the given name, and shows its text with
  // the newline as a line break.
  Widget button = XmeCreateLabelled(xmPushButtonWidgetClass, "button", form, "Ok\nnow");
  EXPECT_TRUE(XtIsManaged(button));
  EXPECT_EQ(XtParent(button), form);
  EXPECT_STREQ(XtName(button), "button");
  EXPECT_EQ(window_test::LabelText(button), "Ok\nnow");
  // The builder's tagged syntax does not convert: the label keeps the widget's name.
  Widget label = XmeCreateLabelled(xmLabelWidgetClass, "plain", form, "::#tagged");
  EXPECT_EQ(window_test::LabelText(label), "plain");
}

TEST_F(HelperTest, ConvertGivesWholeValues) {
  Boolean ok = False;
  // CONVERT answers the converted value as a pointer and sets ok; ints and Booleans come back as
  // the value itself, cast.
  auto two_lines = static_cast<XmString>(CONVERT(form, "one\ntwo", XmRXmString, 0, &ok));
  ASSERT_TRUE(ok);
  Widget label = XtVaCreateManagedWidget("label", xmLabelWidgetClass, form, XmNlabelString,
                                         two_lines, nullptr);
  EXPECT_EQ(window_test::LabelText(label), "one\ntwo");

  EXPECT_EQ(reinterpret_cast<intptr_t>(BX_CONVERT(form, "42", XmRInt, 0, &ok)), 42);
  EXPECT_TRUE(ok);
  EXPECT_EQ(reinterpret_cast<intptr_t>(CONVERT(form, "True", XmRBoolean, 0, &ok)), 1);
  EXPECT_TRUE(ok);
  EXPECT_STREQ(static_cast<char *>(CONVERT(form, "plain", XmRString, 0, &ok)), "plain");
  EXPECT_TRUE(ok);

  struct Failure {
    const char *text, *type;
    int size;
  };
  const Failure failures[] = {{"::#tagged", XmRXmString, 0},
                              {"notanumber", XmRInt, 0},
                              {"1", "NoSuchType", 0},
                              {"42", XmRInt, 2}};
  // ok is set to True before each call, so the test sees the failure clear it. The failures are
  // tagged text, a non-number, an unknown type and an Int asked for at size 2.
  for (const Failure &f : failures) {
    ok = True;
    EXPECT_EQ(CONVERT(form, f.text, f.type, f.size, &ok), nullptr) << f.text;
    EXPECT_FALSE(ok) << f.text;
  }
}

TEST_F(HelperTest, StringTableResourcesConvert) {
  RegisterBxConverters(window_test::App());  // again: harmless
  // The typed argument is the comma-separated text with its size 15, which is 14 characters and
  // the NUL. The converter splits it into three items.
  XtVaSetValues(list, XtVaTypedArg, XmNitems, XmRString, "red,green,blue", 15, XmNitemCount, 3,
                nullptr);
  EXPECT_EQ(window_test::ListItems(list), (std::vector<std::string>{"red", "green", "blue"}));
}

TEST_F(HelperTest, HelpWindowsShowAndDismiss) {
  ASSERT_TRUE(window_test::ShowShell(shell));
  char text[] = "Choose the project of the data source.";
  // Each call opens its own help window, so two windows share the title HelpText. Dismiss then
  // closes the pressed one and leaves the other.
  BxHelpCB(form, text, nullptr);
  BxHelpCB(form, text, nullptr);
  ASSERT_TRUE(window_test::PumpUntil([] { return window_test::FindShownShell("HelpText"); }));
  std::vector<Widget> windows = window_test::ShellsByTitle("HelpText");
  ASSERT_EQ(windows.size(), 2u);
  Widget help = windows[0];
  Widget text_widget = window_test::FindWidget(help, "formDialog.textWidget");
  ASSERT_NE(text_widget, nullptr);
  EXPECT_EQ(window_test::FieldText(text_widget), text);
  EXPECT_FALSE(XmTextGetEditable(text_widget));
  EXPECT_NE(window_test::FindWidget(help, "formDialog.separator"), nullptr);
  Widget dismiss = window_test::FindWidget(help, "formDialog.dismiss");
  ASSERT_NE(dismiss, nullptr);
  EXPECT_EQ(window_test::LabelText(dismiss), "Dismiss");

  window_test::Press(dismiss);
  EXPECT_TRUE(
      window_test::PumpUntil([] { return window_test::ShellsByTitle("HelpText").size() == 1; }));
}

TEST(BuilderExit, EndsWithTheClientDataAsStatus) {
  // EXPECT_EXIT runs the call in a child process, which must end with status 3, the client data.
  EXPECT_EXIT(BxExitCB(nullptr, reinterpret_cast<XtPointer>(3), nullptr),
              ::testing::ExitedWithCode(3), "");
}

}  // namespace
