// The builder support: compound-string converters, CONVERT, and the exit and help callbacks.
#include "ui/bx_support.h"

#include <Xm/Form.h>
#include <Xm/PushB.h>
#include <Xm/Separator.h>
#include <Xm/Text.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Stores value as the converter's result: into the caller's storage when it gave one (and it
// is large enough), else into static storage. When the caller's storage is too small, frees
// the value with release and answers False.
template <class T>
Boolean StoreResult(XrmValue *to, T value, void (*release)(T)) {
  // Two paths follow Xt's converter convention: storage supplied by the caller gets a copy of the
  // value, and no storage means the result lives in this function's static slot.
  if (to->addr) {
    // When the caller's storage is too small, the size it needs is reported back and False is
    // returned, so the caller can retry with larger storage. The value is released first because
    // nothing else would own it.
    if (to->size < sizeof(T)) {
      to->size = sizeof(T);
      release(value);
      return False;
    }
    std::memcpy(to->addr, &value, sizeof(T));
  } else {
    // Each result type has its own single slot, which the next conversion to that type overwrites.
    // A caller must copy the result out before converting again.
    static T result;
    result = value;
    to->addr = reinterpret_cast<XPointer>(&result);
  }
  // On success the size is always sizeof(T). For an XmString or a table this is pointer-sized,
  // which is what ValueAtSize in CONVERT relies on.
  to->size = sizeof(T);
  return True;
}

// The compound string of one text; null for a text in the builder's tagged "::" syntax.
XmString TextToXmString(const char *text) {
  // A text starting with "::" yields null, and both converters treat null as a failed conversion.
  if (std::strncmp(text, "::", 2) == 0) return nullptr;
  // XmStringCreateLtoR splits at newlines, so "a\nb" becomes a compound string of two lines.
  return XmStringCreateLtoR(const_cast<char *>(text), const_cast<char *>(XmSTRING_DEFAULT_CHARSET));
}

// Converter slot "String to XmString".
Boolean CvtStringToXmString(Display *display, XrmValue *, Cardinal *, XrmValue *from, XrmValue *to,
                            XtPointer *) {
  const char *text = reinterpret_cast<const char *>(from->addr);
  // A null source address takes the same failure path as a "::" text, warning included.
  XmString value = text ? TextToXmString(text) : nullptr;
  if (!value) {
    XtDisplayStringConversionWarning(display, text, XmRXmString);
    return False;
  }
  return StoreResult(to, value, XmStringFree);
}

// Destructor slot of "String to XmString".
void FreeConvertedXmString(XtAppContext, XrmValue *to, XtPointer, XrmValue *, Cardinal *) {
  // to->addr points at the storage holding the XmString handle, so the handle is read from there.
  XmStringFree(*reinterpret_cast<XmString *>(to->addr));
}

// Frees a null-terminated XmString table and its items.
void FreeXmStringTable(XmStringTable table) {
  // The loop stops at the first null entry, so the table must be null-terminated.
  for (XmStringTable item = table; *item; ++item) XmStringFree(*item);
  XtFree(reinterpret_cast<char *>(table));
}

// Converter slot "String to XmStringTable": comma-separated items, null-terminated table.
Boolean CvtStringToXmStringTable(Display *display, XrmValue *, Cardinal *, XrmValue *from,
                                 XrmValue *to, XtPointer *) {
  const char *text = reinterpret_cast<const char *>(from->addr);
  // A null text fails here without a warning, unlike the single-string converter.
  if (!text) return False;
  std::vector<XmString> items;
  for (const char *start = text;;) {
    const char *comma = std::strchr(start, ',');
    // Items are cut at every comma and their blanks are kept. "a, b" gives "a" and " b", and "a,"
    // gives "a" and an empty last item.
    const std::string item = comma ? std::string(start, comma) : std::string(start);
    XmString value = TextToXmString(item.c_str());
    if (!value) {
      // One failing item fails the whole table, and the items already made are freed so none leak.
      for (XmString done : items) XmStringFree(done);
      XtDisplayStringConversionWarning(display, text, XmRXmStringTable);
      return False;
    }
    items.push_back(value);
    if (!comma) break;
    start = comma + 1;
  }
  // One extra slot holds the terminator, so two items allocate three pointers.
  auto table = reinterpret_cast<XmStringTable>(XtMalloc((items.size() + 1) * sizeof(XmString)));
  std::copy(items.begin(), items.end(), table);
  table[items.size()] = nullptr;
  // If the caller's storage is too small, FreeXmStringTable frees both the items and the table.
  return StoreResult(to, table, FreeXmStringTable);
}

// Destructor slot of "String to XmStringTable".
void FreeConvertedXmStringTable(XtAppContext, XrmValue *to, XtPointer, XrmValue *, Cardinal *) {
  FreeXmStringTable(*reinterpret_cast<XmStringTable *>(to->addr));
}

// The converted value read at its own size, widened to a pointer-sized value.
bool ValueAtSize(const XrmValue &to, XtPointer *value) {
  // The switch dispatches on the size the converter reported. A 1-byte Boolean, a 2-byte Dimension
  // and a 4-byte int each take their own case and are read unsigned.
  switch (to.size) {
    case sizeof(uint8_t):
      *value = reinterpret_cast<XtPointer>(uintptr_t{*reinterpret_cast<uint8_t *>(to.addr)});
      return true;
    case sizeof(uint16_t):
      *value = reinterpret_cast<XtPointer>(uintptr_t{*reinterpret_cast<uint16_t *>(to.addr)});
      return true;
    case sizeof(uint32_t):
      *value = reinterpret_cast<XtPointer>(uintptr_t{*reinterpret_cast<uint32_t *>(to.addr)});
      return true;
    case sizeof(XtPointer):
      // A pointer-sized result, such as an XmString handle, is copied whole and never cut.
      std::memcpy(value, to.addr, sizeof(XtPointer));
      return true;
    default:
      // Any other size fails, and CONVERT then returns null.
      return false;
  }
}

// Dismiss of a help window: destroys its shell.
void DismissHelp(Widget, XtPointer shell, XtPointer) {
  // The client data is the dialog shell registered in BxHelpCB. Destroying it also destroys the
  // form and its children.
  XtDestroyWidget(static_cast<Widget>(shell));
}

}  // namespace

void RegisterBxConverters(XtAppContext app) {
  // With XtCacheNone every conversion produces a fresh value instead of a shared cached one.
  XtAppSetTypeConverter(app, XmRString, XmRXmString, CvtStringToXmString, nullptr, 0, XtCacheNone,
                        FreeConvertedXmString);
  XtAppSetTypeConverter(app, XmRString, XmRXmStringTable, CvtStringToXmStringTable, nullptr, 0,
                        XtCacheNone, FreeConvertedXmStringTable);
}

XtPointer CONVERT(Widget w, const char *text, const char *targetType, int size, Boolean *ok) {
  *ok = False;
  XrmValue from;
  // The size counts the terminating NUL, as Xt String values do.
  from.size = std::strlen(text) + 1;
  from.addr = const_cast<XPointer>(text);
  XrmValue to;
  to.size = 0;
  to.addr = nullptr;
  // A missing result address is treated as failure, just like a False return.
  if (!XtConvertAndStore(w, XmRString, &from, targetType, &to) || !to.addr) return nullptr;
  // A size of 0 accepts any size. For example, size 4 with a 1-byte result fails.
  if (size > 0 && to.size != static_cast<unsigned>(size)) return nullptr;
  XtPointer value = nullptr;
  if (std::strcmp(targetType, XmRString) == 0 || std::strcmp(targetType, "Double") == 0 ||
      std::strcmp(targetType, XmRFloat) == 0) {
    // These targets give back the address of the converted data, not the data widened into a
    // pointer.
    value = to.addr;
  } else if (!ValueAtSize(to, &value)) {
    return nullptr;
  }
  *ok = True;
  return value;
}

XtPointer BX_CONVERT(Widget w, const char *text, const char *targetType, int size, Boolean *ok) {
  return CONVERT(w, text, targetType, size, ok);
}

void SetConvertedLabel(Widget w, const char *text) {
  Boolean converted = False;
  // Size 0 accepts the pointer-sized XmString that ValueAtSize returns.
  XtPointer label = CONVERT(w, text, XmRXmString, 0, &converted);
  if (converted) XtVaSetValues(w, XmNlabelString, label, nullptr);
}

void BxExitCB(Widget, XtPointer clientData, XtPointer) {
  // The exit status travels as an integer cast to a pointer, so client data (XtPointer)2 exits
  // with status 2.
  std::exit(static_cast<int>(reinterpret_cast<intptr_t>(clientData)));
}

void BxHelpCB(Widget w, XtPointer text, XtPointer) {
  // XmCreateFormDialog puts the form inside a dialog shell, so XtParent yields the shell that
  // carries the title and is destroyed on dismiss.
  Widget form = XmCreateFormDialog(w, const_cast<char *>("formDialog"), nullptr, 0);
  Widget shell = XtParent(form);
  XtVaSetValues(shell, XmNtitle, "HelpText", nullptr);

  Widget textWidget =
      XtVaCreateManagedWidget("textWidget", xmTextWidgetClass, form, XmNeditMode, XmMULTI_LINE_EDIT,
                              XmNeditable, False, XmNwordWrap, True, XmNwidth, 250, XmNheight, 100,
                              XmNvalue, static_cast<char *>(text), nullptr);
  Widget separator = XtVaCreateManagedWidget("separator", xmSeparatorWidgetClass, form, nullptr);
  XmString label = XmStringCreateLocalized(const_cast<char *>("Dismiss"));
  Widget dismiss = XtVaCreateManagedWidget("dismiss", xmPushButtonWidgetClass, form, XmNlabelString,
                                           label, nullptr);
  // The button keeps its own copy of the label, so the local string can be freed.
  XmStringFree(label);
  XtAddCallback(dismiss, XmNactivateCallback, DismissHelp, shell);

  // The attachments stack the widgets from the bottom up: the text lies above the separator and
  // stretches with the form, and the separator lies 10 pixels above the button.
  XtVaSetValues(textWidget, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
                XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_WIDGET,
                XmNbottomWidget, separator, nullptr);
  XtVaSetValues(separator, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget, dismiss, XmNbottomOffset, 10,
                nullptr);
  // Positions 25 and 75 out of the form's fraction base make the button span its middle half when
  // the base is 100.
  XtVaSetValues(dismiss, XmNbottomAttachment, XmATTACH_FORM, XmNbottomOffset, 10, XmNleftAttachment,
                XmATTACH_POSITION, XmNleftPosition, 25, XmNrightAttachment, XmATTACH_POSITION,
                XmNrightPosition, 75, nullptr);
  // Managing the form pops up its dialog shell.
  XtManageChild(form);
}
