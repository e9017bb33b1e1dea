// The component base class on a real display: the two ways a component ends, the assertion of
// manage() without a destroy handler, sub-resources, and the per-class resource helpers.
#include <gtest/gtest.h>

#include <X11/Xresource.h>
#include <Xm/Form.h>
#include <Xm/Label.h>

#include <string>

#include "tests/support/window_harness.h"
#include "ui/ui_component.h"

namespace {

// A minimal form: an XmForm under the component's name holding one label "label".
class Probe : public UIComponent {
 public:
  explicit Probe(const char *name, bool withDestroyHandler = true)
      : UIComponent(name), withDestroyHandler_(withDestroyHandler) {}

  void create(Widget parent) {
    _w = XtVaCreateWidget(_name.c_str(), xmFormWidgetClass, parent, nullptr);
    if (withDestroyHandler_) installDestroyHandler();
    XtVaCreateManagedWidget("label", xmLabelWidgetClass, _w, nullptr);
  }

  int level = 0;

  // The helpers under test, reachable from the tests.
  using UIComponent::getResources;
  using UIComponent::initAppDefaults;
  using UIComponent::setAppDefaults;
  using UIComponent::setDefaultResources;

 private:
  bool withDestroyHandler_;
};

// The display's resource database value of a full resource name; "" when absent.
std::string DatabaseValue(const std::string &name) {
  XrmDatabase db = XrmGetDatabase(window_test::TheDisplay());
  char *type = nullptr;
  XrmValue value;
  if (!XrmGetResource(db, name.c_str(), name.c_str(), &type, &value)) return "";
  return static_cast<const char *>(value.addr);
}

// Number of entries in the display's resource database.
int DatabaseEntries() {
  int count = 0;
  XrmQuark empty = NULLQUARK;
  XrmEnumerateDatabase(
      XrmGetDatabase(window_test::TheDisplay()), &empty, &empty, XrmEnumAllLevels,
      [](XrmDatabase *, XrmBindingList, XrmQuarkList, XrmRepresentation *, XrmValue *,
         XPointer counter) -> Bool {
        ++*reinterpret_cast<int *>(counter);
        return False;
      },
      reinterpret_cast<XPointer>(&count));
  return count;
}

class ComponentTest : public ::testing::Test {
 protected:
  void SetUp() override { shell = window_test::MakeTopLevelShell(); }
  void TearDown() override {
    XtDestroyWidget(shell);
    window_test::Pump();
  }
  Widget shell = nullptr;
};

TEST_F(ComponentTest, DeletingTheComponentDestroysItsWidgets) {
  auto *probe = new Probe("probe");
  probe->create(shell);
  probe->manage();
  ASSERT_TRUE(window_test::ShowShell(shell));
  EXPECT_EQ(window_test::FindWidget(shell, "probe.label") != nullptr, true);
  EXPECT_STREQ(probe->className(), "UIComponent");
  delete probe;
  window_test::Pump();
  EXPECT_EQ(window_test::FindWidget(shell, "probe"), nullptr);
}

TEST_F(ComponentTest, DestroyingTheParentFirstLeavesOnlyTheComponentToFree) {
  Widget parent = XtVaCreateManagedWidget("parent", xmFormWidgetClass, shell, nullptr);
  auto *probe = new Probe("probe");
  probe->create(parent);
  probe->manage();
  ASSERT_TRUE(window_test::ShowShell(shell));
  XtDestroyWidget(parent);
  window_test::Pump();
  EXPECT_EQ(probe->baseWidget(), nullptr);
  delete probe;  // must not touch a widget again (AddressSanitizer watches)
  window_test::Pump();
}

// The check is an assertion: it stops a debug build; a release build (NDEBUG) goes on.
TEST_F(ComponentTest, ManageWithoutDestroyHandlerStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEBUG_DEATH(
      {
        Probe probe("probe", false);
        probe.create(window_test::MakeTopLevelShell());
        probe.manage();
      },
      "");
}

TEST_F(ComponentTest, SubResourcesAreReadUnderTheComponentsName) {
  XrmDatabase db = XrmGetDatabase(window_test::TheDisplay());
  XrmPutStringResource(&db, "ZOLKtoPDS.topLevelShell.probe.level", "12");
  XrmSetDatabase(window_test::TheDisplay(), db);
  Probe probe("probe");
  probe.create(shell);
  XtResource resources[] = {{const_cast<char *>("level"), const_cast<char *>("Level"),
                             const_cast<char *>(XtRInt), sizeof(int),
                             static_cast<Cardinal>(reinterpret_cast<char *>(&probe.level) -
                                                   reinterpret_cast<char *>(&probe)),
                             const_cast<char *>(XtRImmediate), reinterpret_cast<XtPointer>(7)}};
  probe.getResources(resources, 1);
  EXPECT_EQ(probe.level, 12);
}

TEST_F(ComponentTest, DefaultResourceLinesMergeWithoutOverriding) {
  XrmDatabase db = XrmGetDatabase(window_test::TheDisplay());
  XrmPutLineResource(&db, "*lines.background: red");
  XrmSetDatabase(window_test::TheDisplay(), db);
  Probe probe("lines");
  String lines[] = {const_cast<char *>(".background: blue"),
                    const_cast<char *>("*label.foreground: green"), nullptr};
  probe.setDefaultResources(shell, lines);
  EXPECT_EQ(DatabaseValue("ZOLKtoPDS.topLevelShell.lines.background"), "red");
  EXPECT_EQ(DatabaseValue("ZOLKtoPDS.topLevelShell.lines.label.foreground"), "green");
}

TEST_F(ComponentTest, EmptyTablesMergeNothing) {
  const int before = DatabaseEntries();
  Probe probe("empty");
  String lines[] = {nullptr};
  _UIAppDefault table[] = {{nullptr, nullptr, nullptr, nullptr}};
  probe.setDefaultResources(shell, lines);
  Probe::initAppDefaults(shell, "Probe", table);
  Probe::setAppDefaults(shell, table, "empty", false);
  EXPECT_EQ(DatabaseEntries(), before);
  EXPECT_EQ(table[0].value, nullptr);
}

TEST_F(ComponentTest, ApplicationDefaultsAreFoundAndMergedUnderTheWidgetPath) {
  XrmDatabase db = XrmGetDatabase(window_test::TheDisplay());
  XrmPutLineResource(&db, "Panel.box.labelString: Boxed");
  XrmPutLineResource(&db, "Panel.Panel.width: 40");
  XrmPutLineResource(&db, "Panel.box.inner.height: 9");
  XrmSetDatabase(window_test::TheDisplay(), db);
  _UIAppDefault table[] = {{"box", nullptr, "labelString", nullptr},
                           {"", nullptr, "width", nullptr},
                           {"box", "inner", "height", nullptr},
                           {"missing", nullptr, "labelString", nullptr},
                           {nullptr, nullptr, nullptr, nullptr}};
  Probe::initAppDefaults(shell, "Panel", table);
  EXPECT_STREQ(table[0].value, "Boxed");
  EXPECT_STREQ(table[1].value, "40");
  EXPECT_STREQ(table[2].value, "9");
  EXPECT_EQ(table[3].value, nullptr);

  // Merged under a holder of its own per run, since the database lives as long as the process.
  static int run = 0;
  const std::string holder_name = "holder" + std::to_string(++run);
  Widget holder = XtVaCreateWidget(holder_name.c_str(), xmFormWidgetClass, shell, nullptr);
  const std::string path = "ZOLKtoPDS.topLevelShell." + holder_name;
  // Without instanceOnly only the rows without a nested name count.
  Probe::setAppDefaults(holder, table, "panel", false);
  EXPECT_EQ(DatabaseValue(path + ".panel.box.labelString"), "Boxed");
  EXPECT_EQ(DatabaseValue(path + ".panel.width"), "40");
  EXPECT_EQ(DatabaseValue(path + ".box.inner.height"), "");
  // With instanceOnly only the rows of that widget name count, nested ones included.
  Probe::setAppDefaults(holder, table, "box", true);
  EXPECT_EQ(DatabaseValue(path + ".box.inner.height"), "9");
  for (_UIAppDefault *row = table; row->widgetName; ++row) XtFree(row->value);
}

}  // namespace
