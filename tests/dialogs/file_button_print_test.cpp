// The File menu on a real display over a small test document: its widgets and dialogs, the
// title with the host name, the Save As name table, the New, Open and Save flows with the
// unsaved-changes question, refusals of the document, Delete with its question, Print, Quit
// (in child processes) and its destruction.
#include <gtest/gtest.h>

#include <Xm/FileSB.h>
#include <Xm/RowColumn.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/dialogs/file_menu_window.h"
#include "tools/fixtures/scratch_dir.h"

namespace {

using filemenu_test::ExpectedTitle;
using Strings = std::vector<std::string>;

// A document that records what the menu asks of it and refuses Open and Save when told to.
class TestDocument : public Document {
 public:
  // Each override logs its call in calls before acting, so tests can check exactly what the menu
  // asked and in what order.
  int New() override {
    calls.push_back("New");
    return Document::New();
  }
  int Open(const char *path) override {
    calls.push_back(std::string("Open ") + path);
    // A refusal returns -1 without opening anything.
    return refuse ? -1 : Document::Open(path);
  }
  int Save(const char *path) override {
    calls.push_back(std::string("Save ") + path);
    // The base Save runs even when refusing; only the returned value tells the menu it failed.
    Document::Save(path);
    return refuse ? -1 : 1;
  }
  // The menu appends this text to its error message after a newline, and adds no second line when
  // it is empty.
  const std::string &fileProblem() const override { return problem; }

  Strings calls;
  bool refuse = false;
  std::string problem;
};

class FileButtonPrintTest : public filemenu_test::FileMenuWindow {
 protected:
  // Builds the window with doc as its document; every test starts untitled, as
  // CascadePulldownAndTitleAtStart checks.
  void SetUp() override { Build(doc); }

  // Opens path through the Open dialog.
  void OpenThroughDialog(const std::string &path) {
    Press("openButton2");
    // Choose returns what the dialog printed, which other tests compare with "No file
    // selected...".
    Choose("Open File", path);
  }
  // Saves as name through the Save As dialog.
  void SaveAsThroughDialog(const std::string &name) {
    Press("saveAsButton2");
    Choose("Save As", name);
  }
  std::string Path(const std::string &name) const { return (dir / name).string(); }

  TestDocument doc;
  zolk::fixtures::ScratchDir dir;
};

TEST_F(FileButtonPrintTest, CascadePulldownAndTitleAtStart) {
  EXPECT_EQ(menu->baseWidget(), window_test::FindWidget(menuBar, "fileButtonPrint"));
  EXPECT_EQ(window_test::LabelText(menu->baseWidget()), "File");
  EXPECT_STREQ(menu->className(), "FileButtonPrint");

  Widget pulldown = nullptr;
  XtVaGetValues(menu->baseWidget(), XmNsubMenuId, &pulldown, nullptr);
  ASSERT_NE(pulldown, nullptr);
  // The File cascade's submenu is pulldownMenu2, and all seven entries are managed in this order.
  EXPECT_STREQ(XtName(pulldown), "pulldownMenu2");
  WidgetList children = nullptr;
  Cardinal count = 0;
  XtVaGetValues(pulldown, XmNchildren, &children, XmNnumChildren, &count, nullptr);
  Strings names, labels;
  for (Cardinal i = 0; i < count; ++i) {
    names.push_back(XtName(children[i]));
    labels.push_back(window_test::LabelText(children[i]));
    EXPECT_TRUE(XtIsManaged(children[i])) << XtName(children[i]);
  }
  EXPECT_EQ(names, (Strings{"newButton2", "openButton2", "saveButton2", "saveAsButton2",
                            "deleteButton2", "printButton", "quitButton2"}));
  EXPECT_EQ(labels, (Strings{"New", "Open", "Save", "Save As", "Delete", "Print", "Quit"}));

  // At start the name is untitled.Z2P in the current directory, and both the title and the icon
  // name show it.
  EXPECT_EQ(Title(), ExpectedTitle("untitled.Z2P"));
  EXPECT_EQ(IconName(), ExpectedTitle("untitled.Z2P"));
  EXPECT_STREQ(menu->GetDefaultFileName(), "untitled.Z2P");
  EXPECT_TRUE(menu->IsUntitled());
  EXPECT_EQ(menu->GetBaseFileName(), "untitled");
  EXPECT_EQ(menu->GetBaseDirectory(), "./");
}

TEST_F(FileButtonPrintTest, SelectionDialogsAreMadeOnceWithTheirTitlesAndFilter) {
  const struct {
    const char *entry, *title;
  } dialogs[] = {
      {"openButton2", "Open File"}, {"saveAsButton2", "Save As"}, {"deleteButton2", "Delete File"}};
  for (const auto &d : dialogs) {
    Press(d.entry);
    Widget box = ShownFileDialog(d.title);
    ASSERT_NE(box, nullptr) << d.title;
    // Each dialog is parented to the menu bar, two levels up from its selection box.
    EXPECT_EQ(XtParent(XtParent(box)), menuBar) << d.title;
    EXPECT_EQ(window_test::XmStringText(box, XmNpattern), "*.Z2P") << d.title;
    // Cancel hides it; the next press shows the same dialog again.
    window_test::Press(XmFileSelectionBoxGetChild(box, XmDIALOG_CANCEL_BUTTON));
    EXPECT_FALSE(FileDialogShown(d.title)) << d.title;
    Press(d.entry);
    EXPECT_EQ(ShownFileDialog(d.title), box) << d.title;
    // Only one shell with that title exists, so the dialog was not made twice.
    EXPECT_EQ(window_test::ShellsByTitle(d.title).size(), 1u) << d.title;
    window_test::Press(XmFileSelectionBoxGetChild(box, XmDIALOG_CANCEL_BUTTON));
  }
  // Opening and cancelling the dialogs never reaches the document.
  EXPECT_TRUE(doc.calls.empty());
}

TEST_F(FileButtonPrintTest, SaveAsForcesTheExtensionOntoTheBaseName) {
  const struct {
    std::string chosen, saved;  // saved empty: nothing is saved
  } cases[] = {
      {Path("run1"), Path("run1.Z2P")},
      {Path("run1.txt"), Path("run1.Z2P")},
      {Path("run1.Z2P"), Path("run1.Z2P")},
      {Path("old.d/run1"), Path("old.d/run1.Z2P")},
      {Path("old.d/run1.ans"), Path("old.d/run1.Z2P")},
      {Path("sub") + "/", ""},
      {"", ""},
  };
  // Any extension on the base name is replaced by .Z2P, or .Z2P is added, while a dot in a
  // directory such as old.d stays; a trailing slash names a directory and an empty choice names
  // nothing, and neither saves nor changes the name.
  for (const auto &c : cases) {
    doc.calls.clear();
    const std::string before = menu->GetDefaultFileName();
    Press("saveAsButton2");
    const std::string printed = Choose("Save As", c.chosen);
    if (c.saved.empty()) {
      EXPECT_EQ(printed, "No file selected...\n") << c.chosen;
      EXPECT_TRUE(doc.calls.empty()) << c.chosen;
      EXPECT_EQ(menu->GetDefaultFileName(), before) << c.chosen;
      continue;
    }
    EXPECT_EQ(doc.calls, Strings{"Save " + c.saved}) << c.chosen;
    EXPECT_EQ(menu->GetDefaultFileName(), c.saved) << c.chosen;
    EXPECT_EQ(Title(), ExpectedTitle(c.saved)) << c.chosen;
    // A successful Save As hides its dialog.
    EXPECT_FALSE(FileDialogShown("Save As")) << c.chosen;
  }
  EXPECT_FALSE(ErrorShown());
}

TEST_F(FileButtonPrintTest, SaveAsksForANameUntilOneIsChosen) {
  Press("saveButton2");  // untitled: acts as Save As
  EXPECT_NE(ShownFileDialog("Save As"), nullptr);
  EXPECT_TRUE(doc.calls.empty());
  Choose("Save As", Path("job"));
  // The chosen name gains .Z2P before the document is asked to save.
  EXPECT_EQ(doc.calls, Strings{"Save " + Path("job.Z2P")});
  EXPECT_FALSE(menu->IsUntitled());

  Press("saveButton2");  // now straight to the chosen file
  EXPECT_FALSE(FileDialogShown("Save As"));
  EXPECT_EQ(doc.calls, (Strings{"Save " + Path("job.Z2P"), "Save " + Path("job.Z2P")}));
  EXPECT_EQ(menu->GetBaseFileName(), "job");
  // The base directory ends with a slash.
  EXPECT_EQ(menu->GetBaseDirectory(), dir.path().string() + "/");

  Press("newButton2");  // untitled again
  Press("saveButton2");
  EXPECT_NE(ShownFileDialog("Save As"), nullptr);
}

TEST_F(FileButtonPrintTest, RefusedSavesShowTheirErrorDialogs) {
  doc.refuse = true;
  SaveAsThroughDialog(Path("run2"));
  // The error names the choice as typed, without the .Z2P added for saving, and an empty problem
  // adds no second line.
  EXPECT_EQ(TakeError(), "Error while saving " + Path("run2") + "!");
  // The chosen name is kept for the next Save.
  EXPECT_STREQ(menu->GetDefaultFileName(), Path("run2.Z2P").c_str());
  EXPECT_FALSE(menu->IsUntitled());
  EXPECT_EQ(Title(), ExpectedTitle("run2.Z2P"));

  doc.problem = "The job has no data items";
  Press("saveButton2");
  EXPECT_EQ(doc.calls.back(), "Save " + Path("run2.Z2P"));
  // Save uses the kept name, and the document's problem follows on its own line.
  EXPECT_EQ(TakeError(), "Error while saving " + Path("run2.Z2P") + "!\nThe job has no data items");
}

TEST_F(FileButtonPrintTest, OpenTakesTheNameOnlyWhenTheDocumentReadsIt) {
  OpenThroughDialog(Path("first.Z2P"));
  EXPECT_EQ(doc.calls, Strings{"Open " + Path("first.Z2P")});
  EXPECT_STREQ(menu->GetDefaultFileName(), Path("first.Z2P").c_str());
  EXPECT_FALSE(menu->IsUntitled());
  EXPECT_EQ(Title(), ExpectedTitle("first.Z2P"));
  EXPECT_FALSE(ErrorShown());

  doc.refuse = true;
  doc.problem = "second.Z2P line 3: no ZOLK_TIME block";
  OpenThroughDialog(Path("second.Z2P"));
  EXPECT_EQ(doc.calls.back(), "Open " + Path("second.Z2P"));
  EXPECT_EQ(TakeError(), "Error while opening " + Path("second.Z2P") +
                             "!\nsecond.Z2P line 3: no ZOLK_TIME block");
  // A refused open keeps the previous name, title and icon name.
  EXPECT_STREQ(menu->GetDefaultFileName(), Path("first.Z2P").c_str());
  EXPECT_EQ(Title(), ExpectedTitle("first.Z2P"));
  EXPECT_EQ(IconName(), ExpectedTitle("first.Z2P"));

  // A directory or nothing chosen opens nothing.
  doc.calls.clear();
  Press("openButton2");
  EXPECT_EQ(Choose("Open File", dir.path().string() + "/"), "No file selected...\n");
  Press("openButton2");
  EXPECT_EQ(Choose("Open File", ""), "No file selected...\n");
  // Neither a directory nor an empty choice reaches the document.
  EXPECT_TRUE(doc.calls.empty());

  // A refused open right after start leaves the job untitled: Save still asks for a name.
  Press("newButton2");
  OpenThroughDialog(Path("third.Z2P"));
  TakeError();
  EXPECT_TRUE(menu->IsUntitled());
  EXPECT_EQ(Title(), ExpectedTitle("untitled.Z2P"));
}

TEST_F(FileButtonPrintTest, LoadFileOpensLikeTheDialog) {
  // LoadFile returns the document's answer: 1 here, and -1 when refused.
  EXPECT_EQ(menu->LoadFile(Path("loaded.Z2P").c_str()), 1);
  EXPECT_STREQ(menu->GetDefaultFileName(), Path("loaded.Z2P").c_str());
  EXPECT_FALSE(menu->IsUntitled());
  EXPECT_EQ(Title(), ExpectedTitle("loaded.Z2P"));
  Press("newButton2");  // the loaded name became the default name
  // Unlike a dialog Open, whose name New replaces with untitled.Z2P in
  // UnsavedChangesAreDiscardedOnlyOnYes, a loaded name survives New.
  EXPECT_STREQ(menu->GetDefaultFileName(), Path("loaded.Z2P").c_str());

  doc.refuse = true;
  EXPECT_EQ(menu->LoadFile(Path("other.Z2P").c_str()), -1);
  EXPECT_EQ(TakeError(), "Error while opening " + Path("other.Z2P") + "!");
  // A refused LoadFile leaves the loaded name in place.
  EXPECT_STREQ(menu->GetDefaultFileName(), Path("loaded.Z2P").c_str());
}

TEST_F(FileButtonPrintTest, UnsavedChangesAreDiscardedOnlyOnYes) {
  OpenThroughDialog(Path("kept.Z2P"));
  doc.calls.clear();

  // With the dirty flag set, New, Open and Quit first ask the unsaved-changes question.
  doc.SetDirtyFlag();
  // AnswerNextQuestion sets the reply ahead of time and records whether the question was seen and
  // what its message was.
  auto question = window_test::AnswerNextQuestion(window_test::Answer::No);
  Press("newButton2");
  EXPECT_TRUE(question->seen);
  EXPECT_EQ(question->message, "Unsaved changes!  Do you wish to continue?");
  // No leaves everything as it was: the document is not asked for New and the title stays.
  EXPECT_TRUE(doc.calls.empty());
  EXPECT_EQ(Title(), ExpectedTitle("kept.Z2P"));

  question = window_test::AnswerNextQuestion(window_test::Answer::No);
  Press("openButton2");
  EXPECT_TRUE(question->seen);
  EXPECT_FALSE(FileDialogShown("Open File"));

  question = window_test::AnswerNextQuestion(window_test::Answer::Yes);
  Press("openButton2");
  EXPECT_TRUE(question->seen);
  // Yes on Open shows the file dialog.
  EXPECT_NE(ShownFileDialog("Open File"), nullptr);
  // Choosing nothing closes the dialog without opening anything.
  Choose("Open File", "");

  question = window_test::AnswerNextQuestion(window_test::Answer::Yes);
  Press("newButton2");
  EXPECT_TRUE(question->seen);
  EXPECT_EQ(doc.calls, Strings{"New"});
  // The document's New leaves it no longer dirty, so the next New below asks no question.
  EXPECT_FALSE(doc.IsDirty());
  EXPECT_STREQ(menu->GetDefaultFileName(), "untitled.Z2P");
  EXPECT_TRUE(menu->IsUntitled());
  EXPECT_EQ(Title(), ExpectedTitle("untitled.Z2P"));

  // A clean document is not asked about.
  Press("newButton2");
  EXPECT_EQ(doc.calls, (Strings{"New", "New"}));
}

// What the delete procedure saw.
struct DeleteCall {
  // Whether the Query? shell was visible when the procedure ran.
  std::string name;
  bool questionShown;
};

TEST_F(FileButtonPrintTest, DeleteAsksAndRemovesOnlyTheChosenFile) {
  for (const char *name : {"a.Z2P", "b.Z2P"}) std::ofstream(Path(name)) << "job\n";
  std::vector<DeleteCall> deletes;
  // The procedure gets the data pointer given here and the chosen name.
  menu->DocumentDeleteNotify(
      [](void *data, const char *name) {
        static_cast<std::vector<DeleteCall> *>(data)->push_back(
            {name, window_test::FindShownShell("Query?") != nullptr});
      },
      &deletes);

  auto question = window_test::AnswerNextQuestion(window_test::Answer::No);
  Press("deleteButton2");
  Choose("Delete File", Path("a.Z2P"));
  EXPECT_EQ(question->message, "Are you sure you wish to delete " + Path("a.Z2P") + "?");
  // No keeps the file.
  EXPECT_TRUE(std::filesystem::exists(Path("a.Z2P")));
  ASSERT_EQ(deletes.size(), 1u);  // the procedure runs before the question, also for No
  EXPECT_EQ(deletes[0].name, Path("a.Z2P"));
  EXPECT_FALSE(deletes[0].questionShown);

  question = window_test::AnswerNextQuestion(window_test::Answer::Yes);
  Press("deleteButton2");
  Choose("Delete File", Path("a.Z2P"));
  EXPECT_TRUE(question->seen);
  // Yes removes only a.Z2P; b.Z2P stays.
  EXPECT_FALSE(std::filesystem::exists(Path("a.Z2P")));
  EXPECT_TRUE(std::filesystem::exists(Path("b.Z2P")));
  EXPECT_FALSE(ErrorShown());

  question = window_test::AnswerNextQuestion(window_test::Answer::Yes);
  Press("deleteButton2");
  Choose("Delete File", Path("a.Z2P"));  // gone already
  // Deleting a file that is already gone shows the system's reason on a second line.
  EXPECT_EQ(TakeError(), "Error while deleting " + Path("a.Z2P") + "!\nNo such file or directory");

  Press("deleteButton2");
  EXPECT_EQ(Choose("Delete File", ""), "No file selected...\n");
  // The three named choices ran the procedure, including the missing file; the empty choice did
  // not.
  EXPECT_EQ(deletes.size(), 3u);
  EXPECT_TRUE(std::filesystem::exists(Path("b.Z2P")));
  EXPECT_TRUE(doc.calls.empty());
}

TEST_F(FileButtonPrintTest, PrintRunsThePrintProcedureOnly) {
  Press("printButton");  // none attached
  int prints = 0;
  menu->DocumentPrintNotify([](void *count) { ++*static_cast<int *>(count); }, &prints);
  // Once a procedure is attached, each press calls it once with its data.
  Press("printButton");
  EXPECT_EQ(prints, 1);
  // Print never asks the document anything.
  EXPECT_TRUE(doc.calls.empty());
  EXPECT_FALSE(ErrorShown());
}

// Writes to stderr, where EXPECT_EXIT matches its pattern.
void AnnounceQuit(void *) { std::fprintf(stderr, "quit procedure ran\n"); }

TEST_F(FileButtonPrintTest, QuitRunsTheQuitProcedureAndEnds) {
  // The threadsafe style runs the death test in a fresh run of the test binary instead of forking
  // the process that holds the display connection.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  menu->DocumentQuitNotify(AnnounceQuit, nullptr);
  // Quit runs the quit procedure and ends the process with code 0.
  EXPECT_EXIT(Press("quitButton2"), ::testing::ExitedWithCode(0), "quit procedure ran");

  doc.SetDirtyFlag();
  auto question = window_test::AnswerNextQuestion(window_test::Answer::No);
  ::testing::internal::CaptureStderr();
  Press("quitButton2");  // No: the window stays
  // No prevents the quit, and the procedure never ran.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(question->seen);
  EXPECT_EQ(question->message, "Unsaved changes!  Do you wish to continue?");

  EXPECT_EXIT(
      {
        window_test::AnswerNextQuestion(window_test::Answer::Yes);
        Press("quitButton2");
      },
      ::testing::ExitedWithCode(0), "quit procedure ran");
}

// The quit procedure of a main window: deletes the window with its menu.
void DeleteMenu(void *menu) {
  // Deletes through the fixture's own pointer and clears it, as the fixture's other deletions do.
  delete *static_cast<FileButtonPrint **>(menu);
  *static_cast<FileButtonPrint **>(menu) = nullptr;
  std::fprintf(stderr, "menu deleted\n");
}

TEST_F(FileButtonPrintTest, QuitEndsAfterAQuitProcedureThatDeletesTheMenu) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  menu->DocumentQuitNotify(DeleteMenu, &menu);
  // Quit still ends with code 0 after its procedure has deleted the menu that ran it.
  EXPECT_EXIT(Press("quitButton2"), ::testing::ExitedWithCode(0), "menu deleted");
}

TEST_F(FileButtonPrintTest, DeletingTheMenuTakesItsPulldownAndDialogs) {
  Press("openButton2");
  Press("deleteButton2");
  ASSERT_NE(ShownFileDialog("Delete File"), nullptr);
  delete menu;
  menu = nullptr;
  // Pump lets the Xt destruction, which finishes at event dispatch, complete before the searches.
  window_test::Pump();
  EXPECT_EQ(window_test::FindWidget(menuBar, "fileButtonPrint"), nullptr);
  // The pulldown and both file dialogs made earlier go with the menu.
  EXPECT_EQ(window_test::FindWidget(menuBar, "*pulldownMenu2"), nullptr);
  EXPECT_TRUE(window_test::ShellsByTitle("Open File").empty());
  EXPECT_TRUE(window_test::ShellsByTitle("Delete File").empty());
}

TEST_F(FileButtonPrintTest, AMenuWhoseWidgetsWentWithTheirParentIsDeletedSafely) {
  Press("saveAsButton2");
  ASSERT_NE(ShownFileDialog("Save As"), nullptr);
  // Destroying the form takes the menu's widgets with it, which leaves its base widget null before
  // the menu itself is deleted.
  XtDestroyWidget(form);
  window_test::Pump();
  EXPECT_EQ(menu->baseWidget(), nullptr);
  delete menu;
  menu = nullptr;
}

}  // namespace
