// Thin helpers over Motif lists, option menus, labels, shells and resource reads. List positions
// are 1-based as in Motif; 0 means none or, when adding, the end.
#pragma once
#include <Xm/Xm.h>

#include <cstddef>

#include "catalogue/util/linklist.h"

// Room that XmeListInit gives a namer for one item text, the terminating NUL included.
enum { XME_LIST_NAME_SIZE = 80 };

// Writes the item text of one node into buffer (at most size bytes, NUL included); data is the
// node's data and index its 0-based place in the list.
typedef void (*XmeListNamer)(char *buffer, size_t size, void *data, int index);

// Adds text as an unselected item at position (0: at the end).
void XmeListAddItem(Widget list, const char *text, int position);
// The first selected position; 0 when nothing is selected.
int XmeListPosition(Widget list);
// The text of the first selected item, a new text the caller frees with XtFree; null when
// nothing is selected.
char *XmeListItem(Widget list);
// Deletes all items, keeps nodes as the list's user data and adds, for each node, the text the
// namer writes (a terminating NUL is forced at the end of the buffer), numbered from 1 in list
// order.
void XmeListInit(Widget list, LinkNode_s *nodes, XmeListNamer namer);
// Deletes all items, keeps nodes as the list's user data and adds each node's data (a text) at
// the end, with the list's window unmapped meanwhile.
void XmeListInitStr(Widget list, LinkNode_s *nodes);
// The position of the item equal to text; 0 when absent.
int XmeListItemPos(Widget list, const char *text);
// Selects the item equal to text and runs the list's selection callback.
void XmeListSelectItem(Widget list, const char *text);
// The data of the user-data node that belongs to the first selected item (the first node for
// position 1); null when nothing is selected or the node list is shorter than that.
void *XmeListSelection(Widget list);

// The value of one resource of w (also a constraint resource of its parent), read at the
// resource's own size and widened to a pointer-sized value: pointers and XmString values
// whole, 1-, 2- and 4-byte values widened (signed ones with their sign). What the widget hands
// out as a copy (a compound string such as XmNlabelString) is the caller's to free.
XtArgVal XtGetValue(Widget w, const char *resource);

// widgets is the option-menu array of a form: [0] the option menu, [1] its pulldown, [2...]
// its entry buttons in order. Makes the button of entry index (0-based) the menu's history and
// runs its activate callbacks once, as if the user had chosen it.
void XmeOptionMenuSet(Widget *widgets, int index);
// The 0-based index of the option menu's chosen entry (the position index of its history
// button); 0 when it has none.
int XmeOptionMenuPosition(Widget optionMenu);

// Sets the label's text (a compound string in the default character set; newlines break).
void XmeLabelSet(Widget label, const char *text);
// w itself when it is a shell, else its nearest shell ancestor; null for a null w.
Widget XmeShellOf(Widget w);

// A managed child name of parent of widgetClass labelled text (SetConvertedLabel: a text that
// does not convert leaves the widget's own label, its name).
Widget XmeCreateLabelled(WidgetClass widgetClass, const char *name, Widget parent,
                         const char *text);
