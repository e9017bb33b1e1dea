// List, option-menu, label and shell helpers, and the resource read at the resource's real size.
#include "ui/widget_helpers.h"

#include <Xm/List.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ui/bx_support.h"

namespace {

// The compound string of a text in the current locale; the caller frees it.
XmString Localized(const char *text) { return XmStringCreateLocalized(const_cast<char *>(text)); }

// Deletes all items and keeps nodes as the list's user data.
void ResetList(Widget list, LinkNode_s *nodes) {
  XmListDeleteAllItems(list);
  XtVaSetValues(list, XmNuserData, nodes, nullptr);
}

// Looks name up in a resource list (freed here); when found, sets its size and type.
bool FindIn(XtResourceList list, Cardinal count, const char *name, Cardinal *size,
            std::string *type) {
  bool found = false;
  for (Cardinal i = 0; i < count && !found; ++i) {
    if (std::strcmp(list[i].resource_name, name) != 0) continue;
    *size = list[i].resource_size;
    *type = list[i].resource_type;
    found = true;
  }
  XtFree(reinterpret_cast<char *>(list));
  return found;
}

// The declared size and type of resource on w: its class's resources, then its parent's
// constraint resources. Size 0 when neither declares it (Motif's secondary resources).
Cardinal ResourceSize(Widget w, const char *resource, std::string *type) {
  Cardinal size = 0;
  XtResourceList list;
  Cardinal count;
  XtGetResourceList(XtClass(w), &list, &count);
  if (FindIn(list, count, resource, &size, type)) return size;
  Widget parent = XtParent(w);
  if (parent && XtIsConstraint(parent)) {
    XtGetConstraintResourceList(XtClass(parent), &list, &count);
    if (FindIn(list, count, resource, &size, type)) return size;
  }
  return 0;
}

// Whether values of a resource type carry a sign.
bool SignedType(const std::string &type) {
  static const char *const signed_types[] = {
      XmRShort,           XmRPosition,    XmRInt,
      XmRHorizontalInt,   XmRVerticalInt, XmRHorizontalPosition,
      XmRVerticalPosition};
  return std::any_of(std::begin(signed_types), std::end(signed_types),
                     [&](const char *t) { return type == t; });
}

// Reads a value of type T from bytes and widens it.
template <class T>
XtArgVal Widen(const unsigned char *bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return static_cast<XtArgVal>(value);
}

}  // namespace

void XmeListAddItem(Widget list, const char *text, int position) {
  XmString item = Localized(text);
  XmListAddItemUnselected(list, item, position);
  XmStringFree(item);
}

int XmeListPosition(Widget list) {
  int *positions = nullptr;
  int count = 0;
  if (!XmListGetSelectedPos(list, &positions, &count)) return 0;
  const int first = count > 0 ? positions[0] : 0;
  XtFree(reinterpret_cast<char *>(positions));
  return first;
}

char *XmeListItem(Widget list) {
  XmStringTable items = nullptr;
  int count = 0;
  XtVaGetValues(list, XmNselectedItems, &items, XmNselectedItemCount, &count, nullptr);
  if (count <= 0 || !items) return nullptr;
  char *text = nullptr;
  if (!XmStringGetLtoR(items[0], const_cast<char *>(XmFONTLIST_DEFAULT_TAG), &text)) return nullptr;
  return text;
}

void XmeListInit(Widget list, LinkNode_s *nodes, XmeListNamer namer) {
  ResetList(list, nodes);
  char buffer[XME_LIST_NAME_SIZE];
  int index = 0;
  for (LinkNode_s *node = nodes; node; node = node->next, ++index) {
    buffer[0] = '\0';
    namer(buffer, sizeof buffer, node->data, index);
    buffer[sizeof buffer - 1] = '\0';
    XmeListAddItem(list, buffer, index + 1);
  }
}

void XmeListInitStr(Widget list, LinkNode_s *nodes) {
  const bool realized = XtIsRealized(list);
  if (realized) XtUnmapWidget(list);
  ResetList(list, nodes);
  for (LinkNode_s *node = nodes; node; node = node->next) {
    XmeListAddItem(list, static_cast<const char *>(node->data), 0);
  }
  if (realized) XtMapWidget(list);
}

int XmeListItemPos(Widget list, const char *text) {
  XmString item = Localized(text);
  const int position = XmListItemPos(list, item);
  XmStringFree(item);
  return position;
}

void XmeListSelectItem(Widget list, const char *text) {
  XmString item = Localized(text);
  XmListSelectItem(list, item, True);
  XmStringFree(item);
}

void *XmeListSelection(Widget list) {
  int position = XmeListPosition(list);
  if (position <= 0) return nullptr;
  XtPointer user_data = nullptr;
  XtVaGetValues(list, XmNuserData, &user_data, nullptr);
  auto *node = static_cast<LinkNode_s *>(user_data);
  while (node && --position > 0) node = node->next;
  return node ? node->data : nullptr;
}

XtArgVal XtGetValue(Widget w, const char *resource) {
  std::string type;
  const Cardinal size = ResourceSize(w, resource, &type);
  // Zero-filled room for any size, so a resource Xt copies at an undeclared size fits too.
  std::vector<unsigned char> bytes(std::max<size_t>(size, 64), 0);
  XtVaGetValues(w, resource, bytes.data(), nullptr);
  const bool is_signed = SignedType(type);
  switch (size) {
    case 1:
      return Widen<uint8_t>(bytes.data());
    case 2:
      return is_signed ? Widen<int16_t>(bytes.data()) : Widen<uint16_t>(bytes.data());
    case 4:
      return is_signed ? Widen<int32_t>(bytes.data()) : Widen<uint32_t>(bytes.data());
    default:
      return Widen<XtArgVal>(bytes.data());
  }
}

void XmeOptionMenuSet(Widget *widgets, int index) {
  assert(index >= 0);
  Widget button = widgets[index + 2];
  XtVaSetValues(widgets[0], XmNmenuHistory, button, nullptr);
  XtCallCallbacks(button, XmNactivateCallback, nullptr);
}

int XmeOptionMenuPosition(Widget optionMenu) {
  Widget history = nullptr;
  XtVaGetValues(optionMenu, XmNmenuHistory, &history, nullptr);
  if (!history) return 0;
  short position = 0;
  XtVaGetValues(history, XmNpositionIndex, &position, nullptr);
  return position;
}

void XmeLabelSet(Widget label, const char *text) {
  XmString value =
      XmStringCreateLtoR(const_cast<char *>(text), const_cast<char *>(XmSTRING_DEFAULT_CHARSET));
  XtVaSetValues(label, XmNlabelString, value, nullptr);
  XmStringFree(value);
}

Widget XmeShellOf(Widget w) {
  while (w && !XtIsShell(w)) w = XtParent(w);
  return w;
}

Widget XmeCreateLabelled(WidgetClass widgetClass, const char *name, Widget parent,
                         const char *text) {
  Widget w = XtCreateManagedWidget(name, widgetClass, parent, nullptr, 0);
  SetConvertedLabel(w, text);
  return w;
}
