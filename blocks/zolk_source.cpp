// The source and sensor-source blocks and the "ZolkSource" text block.
#include "blocks/zolk_source.h"

#include "catalogue/db/db.h"

// The table ends at the row whose keyword is null; ZolkSourceSaveProblem stops there too, and each
// row's offset indexes source->items, so rows must stay within ZS_ITEM_COUNT.
const FieldRow ZolkSourceFields[] = {
    {"PROJECT", ZS_PROJECT, DataRestore},
    {"SATELLITE", ZS_SATELLITE, DataRestore},
    {"EXPERIMENT", ZS_EXPERIMENT, DataRestore},
    {"INSTRUMENT", ZS_INSTRUMENT, DataRestore},
    {"VIRTUAL_INSTRUMENT", ZS_VIRTUAL_INSTRUMENT, DataRestore},
    {nullptr, 0, nullptr},
};

static const char kSourceHeader[] = "ZolkSource";

ZolkSource *ZolkSourceCreate() {
  ZolkSource *source = new ZolkSource();
  // The key is computed before the source is returned, so a caller never sees an unset key.
  ZolkSourceValidate(source);
  return source;
}

void ZolkDestroy(ZolkSource *source) { delete source; }

void ZolkSourceValidate(ZolkSource *source) {
  const Data *items = source->items;
  // The key is reset first, so an empty virtual-instrument name gives 0 even when an earlier key
  // was set; the other four names are not checked for emptiness.
  source->key = 0;
  if (items[ZS_VIRTUAL_INSTRUMENT].text[0] != '\0')
    source->key =
        dbGetDataKey(items[ZS_PROJECT].text, items[ZS_SATELLITE].text, items[ZS_EXPERIMENT].text,
                     items[ZS_INSTRUMENT].text, items[ZS_VIRTUAL_INSTRUMENT].text);
}

void ZolkSourceSave(const ZolkSource *source, FILE *stream, int indent) {
  DataBlockSave(kSourceHeader, source->items, ZolkSourceFields, stream, indent);
}

void ZolkSourceRestore(FILE *stream, ZolkSource *source) {
  ParseFields(stream, source->items, ZolkSourceFields);
  ZolkSourceValidate(source);
  // The message is the only effect: the restored names stay in place and the caller is not told.
  if (source->key == 0) std::printf("\n Error restoring ZOLK Data Source.");
}

std::string ZolkSourceSaveProblem(const ZolkSource *source) {
  // The rows are checked in table order and the first bad name is reported, so a bad project name
  // hides a bad satellite name.
  for (const FieldRow *row = ZolkSourceFields; row->keyword; ++row) {
    const char *name = source->items[row->offset].text;
    if (const char *problem = DataTextProblem(name))
      return std::string("the ") + row->keyword + " name \"" + name + "\" " + problem +
             ", which a job file cannot keep";
  }
  return "";
}

ZolkSensorSource *ZolkSensorSourceCreate() {
  ZolkSensorSource *source = new ZolkSensorSource();
  // Both item arrays go through DataArrayInit before the key is computed from the source part's
  // names.
  DataArrayInit(source->source.items, ZS_ITEM_COUNT);
  DataArrayInit(source->items, ZSS_ITEM_COUNT);
  ZolkSensorValidate(source);
  return source;
}

void ZolkSensorSourceDestroy(ZolkSensorSource *source) { delete source; }

void ZolkSensorValidate(ZolkSensorSource *source) { ZolkSourceValidate(&source->source); }
