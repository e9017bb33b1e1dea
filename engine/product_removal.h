// The end of a product's life on a guest installation (the user's home directory holds a file
// ".guest"): the product is removed 30 minutes after the program ends, through two `at` jobs.
// On any other installation only the message that the product was generated.
#pragma once

class ZOLKtoPDSdata;

// Nothing when the job's remove-file flag is clear. Otherwise, with final clear (before the
// passes): on a guest installation in a batch run, "Upon program completion, the newly created
// <table> file will be available for 30 minutes before it will be removed.". With final set (at
// the end): "The file <table> has been generated." ("Status"), or on a guest installation the
// scheduling message ("User Beware" in the window) and one `at now + 30 minutes` job each that
// unlinks the table and the label. The table is the output base name when it holds ".CSV", else
// the base name with ".CSV"; the label is the table with ".CSV" replaced by ".LBL". The paths
// reach `at` only quoted inside the job text, and `at` is run without a shell.
void Z2P_remove_file(ZOLKtoPDSdata *job, int final);
