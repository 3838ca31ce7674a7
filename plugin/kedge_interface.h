/* The KEDGE plug-in interface: the records, entries and messages shared by anvil and its
   plug-in (libanvbuild.so). */
#ifndef KEDGE_INTERFACE_H
#define KEDGE_INTERFACE_H

/* Fields keep the interface's order; fields that hold an address are pointer-sized, the others
   are 32-bit. Everything is called with the C calling convention, and nothing is thrown across
   it. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Argument request (host service 1). */
typedef struct KedgeArgumentRequest {
    const char* text;    /* in: the directive, at its '^' */
    char* value;         /* out: NUL-terminated, in the host's string space */
    int32_t valueLength; /* out */
    int32_t index;       /* in: from 0 */
    int32_t itemCount;   /* out: the block's item count (0 for arguments) */
    int32_t blockFlag;   /* in: 1 asks for a block item, 0 for an argument */
    int32_t resolveFlag; /* in: 1 returns the value made a full path against the work path */
} KedgeArgumentRequest;

/* Variable request (host service 16). */
typedef struct KedgeVariableRequest {
    const char* name;    /* in: NUL-terminated */
    char* value;         /* out */
    int32_t valueLength; /* out */
    int32_t index;       /* in: which occurrence, from 0 */
} KedgeVariableRequest;

/* Menu request (host service 11). */
typedef struct KedgeMenuRequest {
    const char* text; /* out */
    int32_t index;    /* in */
    int32_t count;    /* out: headers (what 8) or items of the menu (what 9) */
    int32_t menuId;   /* out for 8, in for 9 */
    int32_t itemId;   /* out for 9 */
    int32_t state;    /* out: a header's radio flag, an item's check state */
} KedgeMenuRequest;

/* The captured output of a make run, handed to the plug-in's error report. */
typedef struct KedgeShareDescriptor {
    uint32_t reserved1;  /* not read by the plug-in */
    char* text;          /* the output and a NUL */
    uint32_t committed;  /* committed bytes of the area holding it */
    uint32_t reserved2;  /* not read by the plug-in */
    uint32_t length;     /* bytes of text */
    uint32_t scanOffset; /* 0 before the call; the plug-in moves it */
} KedgeShareDescriptor;

/* Codes of the menu query (host service 11). */
enum { KEDGE_MENU_HEADER = 8, KEDGE_MENU_ITEM = 9 };
/* Pass numbers given to the function entry, and the announcement after a variables pass. */
enum {
    KEDGE_PASS_GETVARS = 1,
    KEDGE_PASS_MAKE = 2,
    KEDGE_PASS_FILES = 3,
    KEDGE_PASS_DEPS = 4,
    KEDGE_ANNOUNCE = 20
};

/* The 18 host services, in slot order. */
typedef struct KedgeHostServices {
    /* 0: process the directive at text as the built-in one selected by kind in the current
       pass; returns the bytes consumed (0 when no pass runs). */
    int32_t (*dispatch)(const char* text, int32_t kind);
    /* 1 */ KedgeArgumentRequest* (*getArgument)(KedgeArgumentRequest* request);
    /* 2: a STOP in the current pass; does not return while a pass runs. */
    void (*fail)(const char* message, const char* context);
    /* 3 */ char* (*mark)(char** where);
    /* 4 */ void (*release)(char* mark);
    /* 5 */ char* (*append)(char* destination, const char* source, int32_t length);
    /* 6 */ void (*print)(const char* text);
    /* 7 */ void (*setMenuState)(int32_t id, int32_t state);
    /* 8 */ int32_t (*getMenuState)(int32_t id, int32_t* state);
    /* 9 */ void (*addMenu)(int32_t menuId, const char* title, int32_t radio);
    /* 10 */ void (*addMenuItem)(int32_t itemId, int32_t menuId, const char* text, int32_t state);
    /* 11 */ void (*menuQuery)(KedgeMenuRequest* request, int32_t what, int32_t* found);
    /* 12 */ char* (*pathPart)(const char* token, char** text, int32_t* length, int32_t part);
    /* 13 */ int32_t (*pathClass)(const char* text, int32_t* pathClass);
    /* 14 */ char* (*changePath)(const char* base, const char* path, char** result);
    /* 15 */ int32_t (*define)(const char* text, int32_t kind);
    /* 16 */ void (*lookup)(KedgeVariableRequest* request, int32_t* found, int32_t selector);
    /* 17 */ int32_t (*identifierLength)(const char* text, int32_t* length);
} KedgeHostServices;

/* ---- windows and messages inside one process

   A window handle is 0 (none) or the address of a KedgeWindow of this process. Sending a message
   calls the window's send function, from any thread: the window carries the message out on the
   thread that owns it and returns the answer. Message parameters are pointer-sized. */
typedef uintptr_t KedgeHandle;

typedef struct KedgeWindow KedgeWindow;
struct KedgeWindow {
    intptr_t (*send)(KedgeWindow* window, uint32_t message, uintptr_t mp1, uintptr_t mp2);
};

/* Sends `message` to `window`; 0 when there is no window. */
static inline intptr_t kedgeSend(KedgeHandle window, uint32_t message, uintptr_t mp1,
                                 uintptr_t mp2) {
    KedgeWindow* w = (KedgeWindow*)window;
    return w && w->send ? w->send(w, message, mp1, mp2) : 0;
}

/* A first parameter made of a low and a high 16-bit word. */
static inline uintptr_t kedgeWords(uint32_t low, uint32_t high) {
    return (uintptr_t)((low & 0xFFFFu) | (high & 0xFFFFu) << 16);
}

enum {
    KEDGE_WM_COMMAND = 0x0020,  /* mp1: the command id */
    KEDGE_WM_INITMENU = 0x0033, /* mp1: the menu id; mp2: the menu's window */
    KEDGE_WM_USER = 0x1000,
    KEDGE_WM_REQUEST = 0x1014, /* WM_USER+20: a command (low word of mp1) and its parameter */
    KEDGE_WM_QUERY = 0x1015    /* WM_USER+21: a query (low word of mp1), a size or index (high
                                  word), an output buffer (mp2) */
};

/* Commands of KEDGE_WM_REQUEST. */
enum {
    KEDGE_CAPTURE_SELECTION = 1000, /* mp2: 1 standard output, 2 standard error, else both */
    KEDGE_COLLECT_FILES = 1001,     /* mp2: 0 all files, else the sources */
    KEDGE_DISCARD_FILES = 1002,
    KEDGE_PLUGIN_WINDOW = 1003,     /* mp2: the plug-in's window (0: none) */
    KEDGE_STATUS_TEXT = 1004,       /* mp2: a NUL-terminated line for the Status window, shown
                                       while the make utility is idle */
    KEDGE_SET_MENU_STATE = 8000     /* mp2: the item id (low word) and its state (high word) */
};

/* Queries of KEDGE_WM_QUERY; the answer is the number of bytes or characters written. */
enum {
    KEDGE_QUERY_IDLE = 1,         /* a 32-bit flag: 1 when idle */
    KEDGE_QUERY_ABORT = 2,        /* a 32-bit flag */
    KEDGE_QUERY_FIND_FILE = 3,    /* a file name in, the project's path of it out */
    KEDGE_QUERY_MAKE_FILE = 4,    /* the make file's full name */
    KEDGE_QUERY_INCLUDE_FILE = 5, /* the include file's name */
    KEDGE_QUERY_WINDOW = 6,       /* a KedgeHandle, selected by the high word below */
    KEDGE_QUERY_MENU_HEADER = 8,  /* a KedgeMenuRequest; the answer is the found flag */
    KEDGE_QUERY_MENU_ITEM = 9
};
enum {
    KEDGE_WINDOW_FRAME = 1,
    KEDGE_WINDOW_MENU = 2,
    KEDGE_WINDOW_CLIENT = 3,
    KEDGE_WINDOW_STATUS = 4,
    KEDGE_WINDOW_RESULTS = 5,
    KEDGE_WINDOW_FOCUS = 6 /* the Status or Results window, whichever had the focus last */
};

/* Menu windows answer these. */
enum {
    KEDGE_MM_INSERTITEM = 0x0180, /* mp1: KedgeMenuItem*, mp2: the text; answer: its position or
                                     KEDGE_MIT_ERROR */
    KEDGE_MM_QUERYITEM = 0x0182,  /* mp1: id, and 1 in the high word to search submenus too;
                                     mp2: KedgeMenuItem* out; answer: 1 when found */
    KEDGE_MM_SETITEMATTR = 0x0192 /* mp1 as for MM_QUERYITEM; mp2: the attribute mask (low word)
                                     and the values (high word); answer: 1 when found */
};
enum {
    KEDGE_MIT_END = -1,
    KEDGE_MIT_ERROR = -1,
    KEDGE_MIS_TEXT = 0x0001,
    KEDGE_MIS_SEPARATOR = 0x0004,
    KEDGE_MIA_DISABLED = 0x4000
};

typedef struct KedgeMenuItem {
    int32_t position;    /* KEDGE_MIT_END: at the end */
    int32_t style;       /* KEDGE_MIS_TEXT or KEDGE_MIS_SEPARATOR */
    int32_t attribute;   /* KEDGE_MIA_DISABLED or 0 */
    int32_t id;
    KedgeHandle submenu; /* the item's submenu window, 0 when it has none */
} KedgeMenuItem;

/* ---- the plug-in's entries */

/* The start entry's answer in its running flag: not running; running; or running without the
   edit link (its window cannot listen on the window bus, so no editor can link to it). */
enum { KEDGE_STOPPED = 0, KEDGE_RUNNING = 1, KEDGE_RUNNING_UNLINKED = 2 };
typedef void (*KedgeStartEntry)(KedgeHandle frame, void* module, int32_t* running,
                                uint32_t* threadId);
typedef int32_t (*KedgeKillEntry)(int32_t ignored);
typedef void (*KedgeErrorsEntry)(KedgeHandle window, KedgeShareDescriptor* output, int32_t failed);
typedef int32_t (*KedgeFuncEntry)(KedgeHostServices* services, const char* text, int32_t pass);
typedef void (*KedgeStatEntry)(char* text1, char* text2, char* text3);

/* The texts of the statistics entry are written into buffers of this size. */
enum { KEDGE_STAT_TEXT_SIZE = 64 };

/* A plug-in exports the C table `kedgeOrdinals` of (ordinal, entry) pairs, ended by an ordinal
   of 0; the host binds the entries by these ordinals. The entries are also exported by name. */
enum {
    KEDGE_ORDINAL_START = 10,  /* StartDLLThread */
    KEDGE_ORDINAL_KILL = 20,   /* KillDLLThread */
    KEDGE_ORDINAL_ERRORS = 30, /* ReportDLLErrors */
    KEDGE_ORDINAL_FUNC = 40,   /* ReportDLLFunc */
    KEDGE_ORDINAL_STAT = 50    /* ReportDLLStat */
};
typedef void (*KedgeEntry)(void);
typedef struct KedgeOrdinal {
    int32_t ordinal;
    KedgeEntry entry;
} KedgeOrdinal;
#define KEDGE_ORDINAL_TABLE "kedgeOrdinals"

#ifdef __cplusplus
}
#endif

#endif
