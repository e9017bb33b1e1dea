// The component base class: name, base widget, destroy handling, callback records.
#include "ui/ui_component.h"

#include <X11/StringDefs.h>

#include <cassert>

UIComponent::UIComponent(const char *name) : _w(nullptr) {
  assert(name != nullptr);
  _name = name;
}

UIComponent::~UIComponent() {
  if (_w) {
    // Removing the callback first keeps the widget's destruction from calling widgetDestroyed on
    // this component while it is being destroyed.
    XtRemoveCallback(_w, XtNdestroyCallback, &UIComponent::widgetDestroyedCallback, this);
    XtDestroyWidget(_w);
  }
}

// Clearing _w keeps the destructor from destroying a widget that is already gone.
void UIComponent::widgetDestroyed() { _w = nullptr; }

void UIComponent::widgetDestroyedCallback(Widget, XtPointer clientData, XtPointer) {
  static_cast<UIComponent *>(clientData)->widgetDestroyed();
}

void UIComponent::installDestroyHandler() {
  assert(_w != nullptr);
  XtAddCallback(_w, XtNdestroyCallback, &UIComponent::widgetDestroyedCallback, this);
}

void UIComponent::manage() {
  assert(_w != nullptr);
  // Managing is allowed only after create() has run installDestroyHandler, so _w is cleared if the
  // widget is destroyed later.
  assert(XtHasCallbacks(_w, XtNdestroyCallback) == XtCallbackHasSome);
  XtManageChild(_w);
}

void UIComponent::unmanage() {
  assert(_w != nullptr);
  XtUnmanageChild(_w);
}

const char *UIComponent::className() { return "UIComponent"; }

void UIComponent::getResources(XtResourceList resources, int count) {
  assert(_w != nullptr);
  assert(resources != nullptr);
  XtGetSubresources(XtParent(_w), this, _name.c_str(), className(), resources, count, nullptr, 0);
}

void UICallbackRecords::allocate(int count) {
  // Any earlier records are replaced and counting restarts at zero.
  records_ = std::make_unique<UICallbackRecord[]>(count);
  count_ = count;
  used_ = 0;
}

void UICallbackRecords::add(Widget w, const char *list, XtCallbackProc proc, UIComponent *object,
                            XtPointer client_data) {
  assert(used_ < count_);
  // This record's address becomes the Xt client data, so the array must stay in place while the
  // callback is registered.
  UICallbackRecord *record = &records_[used_++];
  record->object = object;
  record->client_data = client_data;
  XtAddCallback(w, list, proc, record);
}
