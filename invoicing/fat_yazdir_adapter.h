// The invoice window's side of its print: what the window shows, taken into the plain document
// that the print on pre-printed forms draws.
#pragma once

#include "invoicing/fat_yazdir.h"

class TFatGir;

// What the invoice window shows, as the print takes it: the header controls, the lines of MTb
// (the line table's cursor is left where it was), the total labels, the buckets of the last
// calculation and the words.
InvoicePrintDocument InvoicePrintDocumentOf(TFatGir& window);

// "&Yazdır" of the invoice window on its open document.
void PrintInvoiceOf(TFatGir& window);
