/* The KEDGE plug-in interface: the records and entry types shared by anvil and its plug-in. */
#ifndef ANVIL_KEDGE_INTERFACE_H
#define ANVIL_KEDGE_INTERFACE_H

/* Fields keep the interface's order; fields that hold an address are pointer-sized, the others
   are 32-bit. Everything is called with the C calling convention. */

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

/* The plug-in's entries (ordinals 10 to 50). */
typedef void (*KedgeStartEntry)(uintptr_t frame, void* module, int32_t* running,
                                uint32_t* threadId);
typedef int32_t (*KedgeKillEntry)(int32_t ignored);
typedef void (*KedgeErrorsEntry)(uintptr_t window, KedgeShareDescriptor* output, int32_t failed);
typedef int32_t (*KedgeFuncEntry)(KedgeHostServices* services, const char* text, int32_t pass);
typedef void (*KedgeStatEntry)(char* text1, char* text2, char* text3);

#ifdef __cplusplus
}
#endif

#endif
