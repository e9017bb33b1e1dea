// Reads a PDS3 label with the PVL parser @cumulus/pvl and prints, as JSON, what the table
// checks need: the SPREADSHEET object's ROWS, FIELDS and ROW_BYTES, its FIELD objects' numbers
// and ITEMS, and FILE_RECORDS. The parser takes neither /* */ comments nor values over several
// lines: comments are removed first, and a quoted value's line breaks with the blanks around them
// become one blank, as PVL reads a text string.
'use strict';
const fs = require('fs');
const pvl = require('@cumulus/pvl');

let text = fs.readFileSync(process.argv[2], 'latin1').replace(/\/\*[\s\S]*?\*\//g, '');
text = text.replace(/"[^"]*"/g, (quoted) => quoted.replace(/\s*\r?\n\s*/g, ' '));
const root = pvl.pvlToJS(text);
const sheet = root.objects('SPREADSHEET')[0];
const fields = sheet.objects('FIELD').map((field) => ({
  number: field.get('FIELD_NUMBER').value,
  name: field.get('NAME').value,
  items: field.get('ITEMS') ? field.get('ITEMS').value : 1,
}));
console.log(JSON.stringify({
  fileRecords: root.get('FILE_RECORDS').value,
  rows: sheet.get('ROWS').value,
  fields: sheet.get('FIELDS').value,
  rowBytes: sheet.get('ROW_BYTES').value,
  fieldObjects: fields,
}));
