/* kwin_fake_input: input for kwin_wayland through its fake-input protocol,
 * as its tests drive it. It reads commands from standard input, one a line,
 * and answers each with "ok" once the compositor has handled it:
 *   move X Y    the pointer to (X, Y) of the compositor's layout
 *   click X Y   the pointer there, then the primary button pressed and released
 *   key CODE... the keys (Linux input codes) pressed in order, released in reverse
 * It stays connected until standard input ends: the compositor's seat has a
 * pointer only while a fake device is there, and a client binds its pointer
 * only once the seat offers one. The compositor grants the protocol only to
 * a client it trusts, or to any with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1. */
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wayland-client.h>

#include "fake-input-client-protocol.h"

/* Absolute motion and keys came with the protocol's version 4. */
enum { NEEDED_VERSION = 4, MAX_KEYS = 8 };

static struct org_kde_kwin_fake_input *fake_input;

static void global(void *data, struct wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= NEEDED_VERSION)
        fake_input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, NEEDED_VERSION);
}

static void global_remove(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

/* Runs the command in LINE; returns 0 if it cannot be read. */
static int run(char *line)
{
    char *word = strtok(line, " \n");
    long values[MAX_KEYS + 1];
    int count = 0;
    for (char *next; count <= MAX_KEYS && (next = strtok(NULL, " \n"));) {
        char *end;
        values[count++] = strtol(next, &end, 10);
        if (*end != '\0')
            return 0;
    }
    if (!word)
        return 0;
    if ((strcmp(word, "move") == 0 || strcmp(word, "click") == 0) && count == 2) {
        org_kde_kwin_fake_input_pointer_motion_absolute(fake_input, wl_fixed_from_int(values[0]),
                                                        wl_fixed_from_int(values[1]));
        if (word[0] == 'c') {
            org_kde_kwin_fake_input_button(fake_input, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
            org_kde_kwin_fake_input_button(fake_input, BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
        }
        return 1;
    }
    if (strcmp(word, "key") == 0 && count > 0 && count <= MAX_KEYS) {
        for (int i = 0; i < count; ++i)
            org_kde_kwin_fake_input_keyboard_key(fake_input, values[i], WL_KEYBOARD_KEY_STATE_PRESSED);
        for (int i = count; i-- > 0;)
            org_kde_kwin_fake_input_keyboard_key(fake_input, values[i], WL_KEYBOARD_KEY_STATE_RELEASED);
        return 1;
    }
    return 0;
}

int main(void)
{
    struct wl_display *display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "kwin_fake_input: no Wayland display to connect to\n");
        return 1;
    }
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!fake_input) {
        fprintf(stderr, "kwin_fake_input: the compositor offers no org_kde_kwin_fake_input of version %d\n",
                NEEDED_VERSION);
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fake_input, "zhmi tests", "to click and type as a user");
    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        if (!run(line)) {
            printf("error: cannot read the command\n");
        } else if (wl_display_roundtrip(display) < 0) {
            fprintf(stderr, "kwin_fake_input: the compositor closed the connection\n");
            return 1;
        } else {
            printf("ok\n");
        }
        fflush(stdout);
    }
    org_kde_kwin_fake_input_destroy(fake_input);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
