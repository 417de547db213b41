/* The numbers of the printer interface driver's job query messages: string resources of
   keloui. Kept to plain definitions so that the resource script includes them too. */
#pragma once

#define QUERY_MESSAGE_NO_MEMORY 1902       /* "Failed to allocate memory." */
#define QUERY_MESSAGE_INVALID_DATA 1903    /* "Invalid data passed to the plotter driver" */
#define QUERY_MESSAGE_FORM_TOO_BIG 1904    /* "Form size is too big for the plotter" */
#define QUERY_MESSAGE_FORM_NOT_LOADED 1914 /* "Form not loaded in the plotter" */
