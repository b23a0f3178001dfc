/* The plain-C boundary between the engine and the app library (data/app.so).
 *
 * The engine loads the library, looks up ORVELLA_APP_ENTRY_SYMBOL and calls it once with its
 * services; the app fills in its callbacks. Both sides are built by different compiler drivers,
 * so only C types cross: no C++ objects, no wchar_t, no exceptions (every function must catch
 * its own). Everything runs on the engine's main thread unless noted. Texts are UTF-8. */
#ifndef ORVELLA_ENGINE_APP_ABI_H_
#define ORVELLA_ENGINE_APP_ABI_H_

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ORVELLA_APP_ABI_VERSION 1u
#define ORVELLA_APP_ENTRY_SYMBOL "orvella_app_create"

typedef void (*OrvellaTaskFn)(void* data);
/* A reply to a platform message; `data` is NULL and `size` 0 when nobody handled it. */
typedef void (*OrvellaReplyFn)(const uint8_t* data, size_t size, void* reply_data);

enum OrvellaPointerPhase {
  ORVELLA_POINTER_DOWN = 0,
  ORVELLA_POINTER_MOVE = 1,
  ORVELLA_POINTER_UP = 2,
  ORVELLA_POINTER_WHEEL = 3,
  ORVELLA_POINTER_LEAVE = 4,
};

enum OrvellaButtons {
  ORVELLA_BUTTON_PRIMARY = 1,
  ORVELLA_BUTTON_SECONDARY = 2,
  ORVELLA_BUTTON_MIDDLE = 4,
};

enum OrvellaModifiers {
  ORVELLA_MOD_SHIFT = 1,
  ORVELLA_MOD_CONTROL = 2,
  ORVELLA_MOD_ALT = 4,
  ORVELLA_MOD_META = 8,
};

enum OrvellaKeyAction {
  ORVELLA_KEY_DOWN = 0,
  ORVELLA_KEY_UP = 1,
  ORVELLA_KEY_REPEAT = 2,
};

enum OrvellaCursor {
  ORVELLA_CURSOR_ARROW = 0,
  ORVELLA_CURSOR_TEXT = 1,
  ORVELLA_CURSOR_HAND = 2,
  ORVELLA_CURSOR_NONE = 3,
};

typedef struct OrvellaPointerEvent {
  int32_t phase;               /* OrvellaPointerPhase */
  double x, y;                 /* physical pixels from the view's top left */
  int32_t buttons;             /* OrvellaButtons held after the event */
  int32_t modifiers;           /* OrvellaModifiers */
  double scroll_dx, scroll_dy; /* wheel only: physical pixels, positive is right/down */
} OrvellaPointerEvent;

typedef struct OrvellaKeyEvent {
  int32_t action;   /* OrvellaKeyAction */
  int32_t key_code; /* the Windows virtual-key code */
  int32_t scan_code;
  int32_t modifiers; /* OrvellaModifiers */
} OrvellaKeyEvent;

/* engine -> app. Any member may be NULL when the app does not care. */
typedef struct OrvellaAppCallbacks {
  void* app; /* handed back as the first argument of every callback */
  /* The entry point runs: the entry-point arguments, in order. */
  void (*start)(void* app, const char* const* args, size_t count);
  /* Paint the next frame into a top-down BGRA buffer (premultiplied alpha) that starts as the
   * previous painted frame when the size is unchanged, black otherwise. Returns 1 when it
   * painted, 0 when it has nothing to show yet (the engine then keeps showing the previous
   * frame). */
  int (*frame)(void* app, uint8_t* bgra, int32_t width, int32_t height, int32_t stride,
               double device_pixel_ratio);
  void (*pointer)(void* app, const OrvellaPointerEvent* event);
  void (*key)(void* app, const OrvellaKeyEvent* event);
  /* Committed text (characters typed or an IME result). */
  void (*text_input)(void* app, const char* utf8, size_t size);
  /* The IME's composing text; empty when composition ends. */
  void (*text_composing)(void* app, const char* utf8, size_t size);
  void (*focus)(void* app, int focused);
  void (*metrics)(void* app, int32_t width, int32_t height, double device_pixel_ratio);
  void (*brightness)(void* app, int dark);
  /* BCP 47 tags, most preferred first. */
  void (*locales)(void* app, const char* const* tags, size_t count);
  void (*fonts_changed)(void* app);
  /* A message from the native side on a channel the app registered with set_channel_handler.
   * The app answers exactly once with respond_platform_message(handle, ...). */
  void (*platform_message)(void* app, const char* channel, const uint8_t* data, size_t size,
                           uint64_t response_handle);
  /* The engine shuts down; no other callback follows. */
  void (*destroy)(void* app);
} OrvellaAppCallbacks;

/* app -> engine. `engine` is the opaque first argument of every service. */
typedef struct OrvellaEngineServices {
  uint32_t abi_version; /* ORVELLA_APP_ABI_VERSION */
  void* engine;
  /* Thread-safe: runs fn(data) on the main thread. */
  void (*post_task)(void* engine, OrvellaTaskFn fn, void* data);
  /* Thread-safe: runs fn(data) on the main thread after delay_ms milliseconds. */
  void (*post_delayed_task)(void* engine, uint64_t delay_ms, OrvellaTaskFn fn, void* data);
  /* Asks for a frame callback soon; requests before the frame coalesce. */
  void (*request_frame)(void* engine);
  /* Sends to the native handler of `channel`; `reply` (may be NULL) runs once, later. */
  void (*send_platform_message)(void* engine, const char* channel, const uint8_t* data, size_t size,
                                OrvellaReplyFn reply, void* reply_data);
  /* Answers a message given to platform_message; a handle answers once, later calls are ignored. */
  void (*respond_platform_message)(void* engine, uint64_t response_handle, const uint8_t* data,
                                   size_t size);
  /* Whether the app handles `channel`; native sends to other channels are answered "not
   * implemented" without reaching the app. */
  void (*set_channel_handler)(void* engine, const char* channel, int enabled);
  void (*set_cursor)(void* engine, int32_t cursor); /* OrvellaCursor */
  /* Copies the clipboard's plain text (UTF-8, NUL-terminated when it fits) into buffer and
   * returns its full length in bytes; -1 when the clipboard holds no text. */
  int64_t (*clipboard_get_text)(void* engine, char* buffer, size_t capacity);
  void (*clipboard_set_text)(void* engine, const char* utf8, size_t size);
  /* The roaming application-data folder as a path the app can open; same contract as the
   * clipboard read. */
  int64_t (*app_data_folder)(void* engine, char* buffer, size_t capacity);
  /* The folder of the app's assets (images, string tables); same contract as the clipboard. */
  int64_t (*assets_folder)(void* engine, char* buffer, size_t capacity);
} OrvellaEngineServices;

/* The app's entry: fills *callbacks and returns 0, or returns non-zero when it cannot run (the
 * engine then fails to create its view). `entrypoint` is the entry-point name, "" for "main". */
typedef int (*OrvellaAppCreateFn)(const OrvellaEngineServices* services, const char* entrypoint,
                                  OrvellaAppCallbacks* callbacks);

#ifdef __cplusplus
}
#endif

#endif /* ORVELLA_ENGINE_APP_ABI_H_ */
