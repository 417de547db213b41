#include "model/installed_paper.h"

#include <string.h>

void InstalledPaperDefault(const ModelRecord* model, InstalledPaper* paper) {
  memset(paper, 0, sizeof *paper);
  if (model->forms.count < 2) return;
  const ModelForm* form = &model->forms.entries[1];
  // At most 31 characters are taken, whether or not the name ends earlier.
  const void* end = memchr(form->name, '\0', sizeof form->name - 1);
  const int length = static_cast<int>(end != NULL ? static_cast<const CHAR*>(end) - form->name : sizeof form->name - 1);
  const int converted = MultiByteToWideChar(CP_ACP, 0, form->name, length, paper->name, 31);
  paper->name[converted > 0 ? converted : 0] = 0;
  paper->width = form->width;
  paper->length = form->length;
  paper->left = form->marginLeft;
  paper->top = form->marginTop;
  // Wrapped, not overflowed, for margins no real form has.
  paper->right = static_cast<LONG>(static_cast<LONGLONG>(form->width) - form->marginRight);
  paper->bottom = static_cast<LONG>(static_cast<LONGLONG>(form->length) - form->marginBottom);
}
