// Undo and redo of the composite's edits (Delete, Cut, Paste): a history of
// small records, one per edit, that says which entries the edit unlinked or
// pasted and where they were. Entries never leave the line table, so an
// edit is undone by linking its entries back, and redone by unlinking them
// again; nothing of the composite is copied.
//
// An edit calls, in this order and before and after it changes anything:
// undoReserve (which may refuse the edit), undoBeginEdit, then for a delete
// undoRecordUnlinked for each entry it unlinks, and undoEndEdit at the end.
#pragma once

#include "platform/base.h"

#define UNDO_DELETE 0 // Delete, and the delete of Cut
#define UNDO_PASTE  1

// Room for one more step that unlinks `entries` entries. FALSE when the
// memory is refused: the memory message has been shown and the edit must
// not change anything.
BOOL undoReserve(LONG entries);
// The edit starts now (the view position is noted); a paste names the line
// its lines follow and the first entry it will add. Steps that were undone
// are forgotten.
void undoBeginEdit(USHORT kind, LONG after, LONG firstEntry);
// A delete has unlinked `entry`, whose predecessor in the composite was
// `predecessor` when it went.
void undoRecordUnlinked(LONG entry, LONG predecessor);
// The edit is done; a paste gives the number of lines it added.
void undoEndEdit(LONG pasted);

BOOL canUndo(void);
BOOL canRedo(void);
// Commands 48 and 49: take back the last edit done / do the last one undone
// again, with the marks and the view position it changed.
void undoLastEdit(void);
void redoNextEdit(void);

// A new comparison result is coming: the history starts again, empty, at
// the compared composite.
void resetUndoHistory(void);
// The composite was saved: this point of the history asks nothing on close.
void markUndoSaved(void);
// Sets the enabled state of the Undo and Redo items from the history.
void showUndoItems(void);

// Tests: every growth of the history is refused as if memory had run out.
extern BOOL undoRefuseMemory;
