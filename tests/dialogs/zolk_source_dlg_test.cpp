// The "ZOLK Source" dialog on a real display, over SPACE/M1/E1 with the instruments INS and ANT:
// the walk down the levels with single choices passed through, the level buttons, Ok with the
// source-change hook, Cancel, stored sources the configuration lacks, help and the interface.
#include <gtest/gtest.h>

#include <Xm/Form.h>
#include <Xm/List.h>
#include <Xm/PushB.h>

#include <string>
#include <vector>

#include "blocks/zolk_source.h"
#include "dialogs/zolk_source_dlg.h"
#include "tests/blocks/source_tree.h"
#include "tests/support/window_harness.h"

namespace {

using Strings = std::vector<std::string>;

// What the source-change hook was called with.
struct HookCall {
  ZolkSource *source;
  void *owner;
  // The key and the item texts are taken at the moment of the call, so what a test checks is what
  // the hook was handed, even if the source changes afterwards.
  DataKey key;
  Strings names;
};
// A global because the hook is a plain function with no place to carry test state; SetUp empties
// it before each test.
std::vector<HookCall> hook_calls;

// Collects the item texts in item order, which the tests compare from the project level down,
// together with the source pointer and owner the dialog passed.
void RecordChange(ZolkSource *source, void *owner) {
  Strings names;
  for (const Data &item : source->items) names.push_back(item.text);
  hook_calls.push_back({source, owner, source->key, names});
}

// Label fields and their level buttons, both indexed by level from the project down; ShownRows
// pairs them by index, so the two arrays must keep the same order.
const char *const kFields[] = {"projLabel", "satLabel", "expLabel", "instLabel", "vinstLabel"};
const char *const kButtons[] = {"projButton", "satButton", "expButton", "instButton",
                                "vinstButton"};

class ZolkSourceDlgTest : public ::testing::Test {
 protected:
  // The recording hook is installed before any dialog exists, and sourceButton is created here
  // because the dialog shell is parented on it, as the first test checks.
  void SetUp() override {
    sourcetree::Fresh();
    hook_calls.clear();
    SetZolkSourceChangeHook(RecordChange);
    shell = window_test::MakeTopLevelShell();
    Widget main = XtVaCreateManagedWidget("ZOLKtoPDS_form", xmFormWidgetClass, shell, nullptr);
    sourceButton = XtVaCreateManagedWidget("sourceButton", xmPushButtonWidgetClass, main, nullptr);
    ASSERT_TRUE(window_test::ShowShell(shell));
  }
  // The dialog is destroyed before its parent shell, and the hook is cleared so no later test can
  // record into hook_calls; dialog may be nullptr here when a test destroyed it itself.
  void TearDown() override {
    ZolkSourceDlgDestroy(dialog);
    XtDestroyWidget(shell);
    window_test::Pump();
    SetZolkSourceChangeHook(nullptr);
  }

  // Opens the dialog over source (kept by the test).
  void Open() {
    // The address of owner is the value the hook must later receive as its owner argument.
    dialog = ZolkSourceDlgCreate(sourceButton, source.get(), &owner);
    ASSERT_NE(dialog, nullptr);
    window_test::Pump();
    form = dialog->baseWidget();
    list = Find("allList_sw.allList");
  }

  Widget Find(const char *path) {
    Widget w = window_test::FindWidget(form, path);
    EXPECT_NE(w, nullptr) << path;
    return w;
  }
  // Needs one name per level; each item is marked with value 1 before validation, so the stored
  // source looks chosen at every level.
  void Store(const Strings &names) {
    for (int level = 0; level < ZS_ITEM_COUNT; ++level) {
      DataSetText(&source->items[level], names[level].c_str());
      source->items[level].value = 1;
    }
    ZolkSourceValidate(source.get());
  }
  // Matches the whole item text; Motif list positions start at 1, hence i + 1. A missing name
  // fails the test but lets it go on.
  void Choose(const char *name) {
    const Strings items = window_test::ListItems(list);
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i] == name) {
        window_test::SelectListItem(list, static_cast<int>(i) + 1);
        return;
      }
    }
    ADD_FAILURE() << "no list item " << name;
  }
  void Press(const char *button) { window_test::Press(Find(button)); }
  bool DialogShown() { return window_test::FindShownShell("ZOLK Source") != nullptr; }

  // The texts of the rows shown, from the project down.
  Strings ShownRows() {
    Strings rows;
    // A row counts as shown when its field is, and its level button must be shown or hidden with
    // it, or the test fails.
    for (int level = 0; level < ZS_ITEM_COUNT; ++level) {
      Widget field = Find(kFields[level]);
      const bool shown = window_test::IsShown(field);
      EXPECT_EQ(window_test::IsShown(Find(kButtons[level])), shown) << kButtons[level];
      if (shown) rows.push_back(window_test::FieldText(field));
    }
    return rows;
  }
  std::string ListLabel() { return window_test::LabelText(Find("allList_sw_label")); }
  Strings Selected() {
    Strings selected;
    int *positions = nullptr;
    int count = 0;
    // Positions come back 1-based in an array the caller frees with XtFree; on a false return
    // nothing is selected and the result stays empty.
    if (XmListGetSelectedPos(list, &positions, &count)) {
      const Strings items = window_test::ListItems(list);
      for (int i = 0; i < count; ++i) selected.push_back(items[positions[i] - 1]);
      XtFree(reinterpret_cast<char *>(positions));
    }
    return selected;
  }

  // The test keeps ownership of the source and hands the dialog only the raw pointer.
  ZolkSourcePtr source{ZolkSourceCreate()};
  int owner = 0;
  Widget shell = nullptr, sourceButton = nullptr, form = nullptr, list = nullptr;
  ZolkSourceForm *dialog = nullptr;
};

TEST_F(ZolkSourceDlgTest, OpensOverAnEmptySourceWithTheProjects) {
  Open();
  EXPECT_TRUE(DialogShown());
  Widget dialogShell = XtParent(form);
  EXPECT_STREQ(XtName(dialogShell), "zolkSourceDlg");
  EXPECT_EQ(XtParent(dialogShell), sourceButton);
  EXPECT_STREQ(XtName(form), "zolkSourceForm");
  EXPECT_STREQ(dialog->className(), "ZolkSourceForm");
  EXPECT_EQ(window_test::WindowName(dialogShell), "ZOLK Source");
  EXPECT_EQ(ShownRows(), Strings{});
  EXPECT_EQ(window_test::ListItems(list), Strings{"SPACE"});
  EXPECT_EQ(ListLabel(), "Projects:");
  EXPECT_EQ(window_test::LabelText(Find("reset")), "Cancel");
  EXPECT_EQ(window_test::LabelText(Find("apply")), "Ok");
  EXPECT_EQ(window_test::LabelText(Find("satButton")), "Satellite:");

  Press("apply");  // nothing chosen: an empty source
  ASSERT_EQ(hook_calls.size(), 1u);
  EXPECT_EQ(hook_calls[0].key, 0u);
  EXPECT_EQ(hook_calls[0].names, Strings(5, ""));
  // Even with nothing chosen Ok calls the hook once, with key 0, five empty names and the project
  // marked -1.
  EXPECT_EQ(source->items[ZS_PROJECT].value, -1);
  EXPECT_FALSE(DialogShown());
}

TEST_F(ZolkSourceDlgTest, ChoosingWalksDownAndOkHandsTheKeyToTheHook) {
  Open();
  Choose("SPACE");  // one satellite, one experiment: passed through
  EXPECT_EQ(ShownRows(), (Strings{"SPACE", "M1", "E1"}));
  EXPECT_EQ(window_test::ListItems(list), (Strings{"INS", "ANT"}));
  EXPECT_EQ(ListLabel(), "Instruments:");
  EXPECT_EQ(window_test::LabelText(Find("satButton")), "Satellites:");
  EXPECT_EQ(hook_calls.size(), 0u);

  Choose("INS");
  EXPECT_EQ(window_test::ListItems(list), (Strings{"ABC", "ABD", "CAL", "MOD", "NOK"}));
  EXPECT_EQ(ListLabel(), "Virtuals:");
  Choose("ABD");
  EXPECT_EQ(ShownRows(), (Strings{"SPACE", "M1", "E1", "INS", "ABD"}));
  EXPECT_EQ(window_test::ListItems(list), (Strings{"ABC", "ABD", "CAL", "MOD", "NOK"}));
  EXPECT_EQ(Selected(), Strings{"ABD"});

  Press("apply");
  ASSERT_EQ(hook_calls.size(), 1u);
  EXPECT_EQ(hook_calls[0].source, source.get());
  EXPECT_EQ(hook_calls[0].owner, &owner);
  // Choosing INS then ABD must yield the same key the test tree gives for that pair.
  EXPECT_EQ(hook_calls[0].key, sourcetree::KeyOf(1, 2));
  EXPECT_EQ(hook_calls[0].names, (Strings{"SPACE", "M1", "E1", "INS", "ABD"}));
  EXPECT_EQ(source->items[ZS_VIRTUAL_INSTRUMENT].value, 2);
  EXPECT_FALSE(DialogShown());
}

TEST_F(ZolkSourceDlgTest, ALevelButtonGoesBackAndOkKeepsTheLevelsAbove) {
  Open();
  Choose("SPACE");
  Choose("ANT");  // one virtual instrument: chosen at once
  EXPECT_EQ(ShownRows(), (Strings{"SPACE", "M1", "E1", "ANT", "ANV"}));

  // Going back to the satellite level hides the rows below it and clears the selection; Ok then
  // keeps only SPACE, resetting the levels below to an empty name and value -1.
  Press("satButton");
  EXPECT_EQ(ShownRows(), (Strings{"SPACE", "M1"}));
  EXPECT_EQ(window_test::ListItems(list), Strings{"M1"});
  EXPECT_EQ(ListLabel(), "Satellites:");
  EXPECT_EQ(Selected(), Strings{});

  Press("apply");
  ASSERT_EQ(hook_calls.size(), 1u);
  EXPECT_EQ(hook_calls[0].key, 0u);
  EXPECT_EQ(hook_calls[0].names, (Strings{"SPACE", "", "", "", ""}));
  EXPECT_EQ(source->items[ZS_PROJECT].value, 1);
  EXPECT_EQ(source->items[ZS_SATELLITE].value, -1);
}

TEST_F(ZolkSourceDlgTest, CancelShowsTheStoredSourceAgain) {
  Store({"SPACE", "M1", "E1", "ANT", "ANV"});
  Open();
  EXPECT_EQ(ShownRows(), (Strings{"SPACE", "M1", "E1", "ANT", "ANV"}));
  EXPECT_EQ(window_test::ListItems(list), Strings{"ANV"});
  EXPECT_EQ(Selected(), Strings{"ANV"});
  EXPECT_EQ(ListLabel(), "Virtuals:");

  // Choices made after a level button live only in the dialog: Cancel leaves the stored instrument
  // and key as they were and does not call the hook.
  Press("instButton");
  Choose("INS");
  Choose("ABC");
  Press("reset");
  EXPECT_FALSE(DialogShown());
  EXPECT_EQ(hook_calls.size(), 0u);
  EXPECT_STREQ(source->items[ZS_INSTRUMENT].text, "ANT");
  EXPECT_EQ(source->key, sourcetree::KeyOf(2, 1));

  // Pressed while the dialog is hidden; reopening must still show the stored source with ANV
  // selected, not the project level.
  Press("projButton");
  ZolkSourceDlgShow(dialog);
  window_test::Pump();
  EXPECT_TRUE(DialogShown());
  EXPECT_EQ(ShownRows(), (Strings{"SPACE", "M1", "E1", "ANT", "ANV"}));
  EXPECT_EQ(Selected(), Strings{"ANV"});

  Press("apply");  // unchanged: the hook still hears of it
  ASSERT_EQ(hook_calls.size(), 1u);
  EXPECT_EQ(hook_calls[0].key, sourcetree::KeyOf(2, 1));
}

TEST_F(ZolkSourceDlgTest, StoredNamesTheConfigurationLacksFallBackToTheProjects) {
  // M9 is not in the configuration, so every stored row is still shown but the list falls back to
  // the projects with nothing selected.
  Store({"SPACE", "M9", "E1", "INS", "ABC"});
  Open();
  EXPECT_EQ(ShownRows(), (Strings{"SPACE", "M9", "E1", "INS", "ABC"}));
  EXPECT_EQ(window_test::ListItems(list), Strings{"SPACE"});
  EXPECT_EQ(ListLabel(), "Projects:");
  EXPECT_EQ(Selected(), Strings{});

  // Reset rereads the source; with the last two levels empty, the list offers the instruments
  // under E1.
  Store({"SPACE", "M1", "E1", "", ""});
  ZolkSourceDlgReset(dialog);
  EXPECT_EQ(ShownRows(), (Strings{"SPACE", "M1", "E1"}));
  EXPECT_EQ(window_test::ListItems(list), (Strings{"INS", "ANT"}));
  EXPECT_EQ(ListLabel(), "Instruments:");
}

TEST_F(ZolkSourceDlgTest, ListHelpShowsTheHelpOfTheLevelListed) {
  Open();
  Choose("SPACE");
  // After SPACE the list holds instruments, so the help must be the one for that level.
  window_test::CallCallbacks(list, XmNhelpCallback, XmCR_HELP, KeyPress);
  window_test::Pump();
  Widget help = window_test::FindShownShell("HelpText");
  ASSERT_NE(help, nullptr);
  const std::string text = window_test::FieldText(window_test::FindWidget(help, "*textWidget"));
  // rfind from position 0 can only match at the start, so this checks that the help text begins
  // with the instrument section.
  EXPECT_EQ(text.rfind("\nInstrument:\n\n   This list represents the available instruments\n", 0),
            0u)
      << text;
}

TEST_F(ZolkSourceDlgTest, AnotherSourceBlockAndDestroy) {
  Open();
  ZolkSourcePtr other(ZolkSourceCreate());
  // Once the dialog is switched to another source block, Ok writes to and reports that block, and
  // the first source keeps key 0.
  ChangeZolkSourceDataStructure(other.get(), dialog);
  Choose("SPACE");
  Choose("INS");
  Choose("CAL");
  Press("apply");
  ASSERT_EQ(hook_calls.size(), 1u);
  EXPECT_EQ(hook_calls[0].source, other.get());
  EXPECT_EQ(other->key, sourcetree::KeyOf(1, 3));
  EXPECT_EQ(source->key, 0u);

  // The pointer is set to null afterwards, so TearDown passes nullptr, which ZolkSourceDlgDestroy
  // must accept, as the direct call below also checks.
  ZolkSourceDlgDestroy(dialog);
  dialog = nullptr;
  window_test::Pump();
  EXPECT_TRUE(window_test::ShellsByTitle("ZOLK Source").empty());
  ZolkSourceDlgDestroy(nullptr);
}

}  // namespace
