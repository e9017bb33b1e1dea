// The per-class resource helpers of UIComponent: default resource lines and application-default
// tables merged into the display's resource database.
#include <X11/Xresource.h>
#include <X11/Shell.h>

#include <cstring>
#include <vector>

#include "ui/bx_support.h"
#include "ui/ui_component.h"

namespace {

// Merges db into the resource database of the display; entries already there win.
void MergeWithoutOverride(Display *display, XrmDatabase db) {
  if (!db) return;
  XrmDatabase target = XrmGetDatabase(display);
  XrmCombineDatabase(db, &target, False);
  XrmSetDatabase(display, target);
}

// "*name1*name2...*nameOfW": the names from the widget below the application shell down to w.
std::string WidgetPath(Widget w) {
  std::string path;
  for (Widget p = w; p && !XtIsApplicationShell(p); p = XtParent(p)) {
    path.insert(0, XtName(p));
    path.insert(0, "*");
  }
  return path;
}

// The resource line of one application-default row under path.
std::string AppDefaultLine(const std::string &path, const _UIAppDefault &row,
                           const char *instanceName) {
  std::string line = path;
  if (row.nestedName) {  // path*widget*nested.resource, or path*widget.resource
    line.append("*").append(row.widgetName);
    if (*row.nestedName) line.append("*").append(row.nestedName);
  } else {  // path*instance*widget.resource, or path*instance.resource
    if (instanceName && *instanceName) line.append("*").append(instanceName);
    if (*row.widgetName) line.append("*").append(row.widgetName);
  }
  return line.append(".").append(row.resourceName).append(": ").append(row.value);
}

// Whether setAppDefaults takes the row.
bool RowApplies(const _UIAppDefault &row, const char *instanceName, bool instanceOnly) {
  if (!row.value) return false;
  if (instanceOnly) return instanceName && std::strcmp(instanceName, row.widgetName) == 0;
  return row.nestedName == nullptr;
}

// An XtMalloc'ed copy of a database value's text (which need not end in NUL); null without one.
char *CopyValueText(const XrmValue &value) {
  if (!value.addr) return nullptr;
  const char *text = static_cast<const char *>(value.addr);
  const size_t length = strnlen(text, value.size);
  char *copy = XtMalloc(length + 1);
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

}  // namespace

void UIComponent::setDefaultResources(Widget w, const String *lines) {
  XrmDatabase db = nullptr;
  for (; lines && *lines; ++lines) {
    XrmPutLineResource(&db, ("*" + _name + *lines).c_str());
  }
  MergeWithoutOverride(XtDisplay(w), db);
}

void UIComponent::initAppDefaults(Widget parent, const char *className, _UIAppDefault *table) {
  XrmDatabase db = XrmGetDatabase(XtDisplay(parent));
  if (!db) return;
  for (_UIAppDefault *row = table; row->widgetName; ++row) {
    std::vector<XrmQuark> names;
    names.push_back(XrmStringToQuark(className));
    names.push_back(XrmStringToQuark(*row->widgetName ? row->widgetName : className));
    if (row->nestedName && *row->nestedName) names.push_back(XrmStringToQuark(row->nestedName));
    names.push_back(XrmStringToQuark(row->resourceName));
    names.push_back(NULLQUARK);
    XrmRepresentation type;
    XrmValue value;
    if (XrmQGetResource(db, names.data(), names.data(), &type, &value)) {
      XtFree(row->value);
      row->value = CopyValueText(value);
    }
  }
}

void UIComponent::setAppDefaults(Widget w, _UIAppDefault *table, const char *instanceName,
                                 bool instanceOnly) {
  XrmDatabase db = nullptr;
  const std::string path = WidgetPath(w);
  for (_UIAppDefault *row = table; row->widgetName; ++row) {
    if (!RowApplies(*row, instanceName, instanceOnly)) continue;
    XrmPutLineResource(&db, AppDefaultLine(path, *row, instanceName).c_str());
  }
  MergeWithoutOverride(XtDisplay(w), db);
}

void UIComponent::mergeClassResources(Widget parent, UIClassResources &resources,
                                      const char *instanceName) {
  setDefaultResources(parent, resources.defaultResources);
  if (resources.appDefaultsPending) {
    initAppDefaults(parent, className(), resources.appDefaults);
    resources.appDefaultsPending = false;
  }
  setAppDefaults(parent, resources.appDefaults, instanceName, false);
  RegisterBxConverters(XtWidgetToApplicationContext(parent));
}
