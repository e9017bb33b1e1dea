// The component base class of every form, dialog and field of the window, the callback records
// that route Xt callbacks to a component's virtual members, and the per-class resource helpers
// that every form's create() runs before it builds its widgets.
#pragma once
#include <X11/Intrinsic.h>

#include <memory>
#include <string>

class UIComponent;

// One registered Xt callback of a component: the component whose member runs and the client
// data handed to that member (0 for most callbacks; a step direction, a level number and the
// like where a form says so). Its address is the Xt client data of the callback.
struct UICallbackRecord {
  UIComponent *object;
  XtPointer client_data;
};

// The fixed array of a component's callback records, allocated once at the start of create()
// and living as long as the component, so every record address stays valid for every callback
// of the component's widgets.
class UICallbackRecords {
 public:
  // Allocates room for count records (the number of callbacks the form registers).
  void allocate(int count);
  // Fills the next record with {object, client_data} and adds proc to the callback list named
  // list of w with the record's address as client data. Running out of records is a
  // programming error (assertion).
  void add(Widget w, const char *list, XtCallbackProc proc, UIComponent *object,
           XtPointer client_data);

 private:
  std::unique_ptr<UICallbackRecord[]> records_;
  int count_ = 0;
  int used_ = 0;
};

// The body of every static callback twin: record is the UICallbackRecord the callback was
// registered with; runs member on the record's object (virtually) with the widget, the
// record's client data and the call data.
template <class Component>
void UIRouteCallback(void (Component::*member)(Widget, XtPointer, XtPointer), Widget w,
                     XtPointer record, XtPointer call) {
  auto *r = static_cast<UICallbackRecord *>(record);
  (static_cast<Component *>(r->object)->*member)(w, r->client_data, call);
}

// One row of a class's application-default table: widget name, nested instance name, resource
// name and the value initAppDefaults found for them (an XtMalloc'ed copy, null until found).
// A table ends with a row whose widget name is null.
struct _UIAppDefault {
  const char *widgetName;
  const char *nestedName;
  const char *resourceName;
  char *value;
};

// The resource data of one component class: its default resource lines (null-terminated), its
// application-default table, and whether that table still has to be loaded (true at start;
// loaded once per class and process).
struct UIClassResources {
  const String *defaultResources;
  _UIAppDefault *appDefaults;
  bool appDefaultsPending;
};

// A named object that owns one base widget and reacts to that widget's destruction. Subclasses
// add create(Widget parent), which builds the base widget under the component's name, calls
// installDestroyHandler() and builds the children.
class UIComponent {
 public:
  // Called when the base widget is destroyed from above: forgets it.
  virtual void widgetDestroyed();
  // Removes the destroy callback and destroys the base widget with its subtree, if it still
  // exists; frees the name.
  virtual ~UIComponent();
  // Manages the base widget. Requires the widget and its destroy handler (assertions).
  virtual void manage();
  // Unmanages the base widget. Requires the widget (assertion).
  virtual void unmanage();
  // The class name, also the resource class of getResources: "UIComponent" here.
  virtual const char *className();

  // The base widget; null before create() and after the widget was destroyed.
  Widget baseWidget() { return _w; }

  UIComponent(const UIComponent &) = delete;
  UIComponent &operator=(const UIComponent &) = delete;

 protected:
  // Keeps a copy of name (the widget and resource name of the base widget); a null name is a
  // programming error (assertion).
  explicit UIComponent(const char *name);

  // Adds widgetDestroyedCallback to the base widget's destroy callbacks. Requires the widget.
  void installDestroyHandler();
  // Fetches sub-resources of the component from the resource database into the component
  // object (the table's offsets are relative to this), with the parent of the base widget as
  // widget, the component's name as part name and className() as class. Requires the widget
  // and the table (assertions).
  void getResources(XtResourceList resources, int count);

  // Merges "*<name><line>" for each default resource line into the display's resource
  // database of w, without overriding entries that are already there.
  void setDefaultResources(Widget w, const String *lines);
  // Fills each row's value from the resource database of parent's display, queried with the
  // name and class list [className, widget name (className when empty), nested instance name
  // (when non-empty), resource name]; rows not found stay unchanged.
  static void initAppDefaults(Widget parent, const char *className, _UIAppDefault *table);
  // Merges the table's found values into the display's resource database of w, without
  // overriding, as lines under the widget path of w (the names from below the application
  // shell down to w, each preceded by "*"). With instanceOnly, only rows whose widget name is
  // instanceName count; otherwise only rows without a nested instance name.
  static void setAppDefaults(Widget w, _UIAppDefault *table, const char *instanceName,
                             bool instanceOnly);
  // Steps 2 to 5 of every create(): the class's default resources, its application defaults
  // (loaded on the first call for the class), those defaults merged for instanceName (null for
  // none), and the builder's converters on the parent's application context.
  void mergeClassResources(Widget parent, UIClassResources &resources, const char *instanceName);

  std::string _name;
  Widget _w;

 private:
  // The Xt destroy callback of the base widget; client data is the component.
  static void widgetDestroyedCallback(Widget, XtPointer clientData, XtPointer);
};
