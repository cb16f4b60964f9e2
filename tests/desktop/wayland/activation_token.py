"""An activation token from the Wayland compositor (xdg-activation-v1), as a launcher asks for one
before it starts a program: a few messages of the Wayland wire protocol over its socket."""

import os
import socket
import struct


def _string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


class _Connection:
    def __init__(self):
        name = os.environ["WAYLAND_DISPLAY"]
        path = name if name.startswith("/") else os.path.join(os.environ["XDG_RUNTIME_DIR"], name)
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.connect(path)
        self.buffer = b""

    def send(self, object_id, opcode, payload=b""):
        self.socket.sendall(struct.pack("<II", object_id, ((8 + len(payload)) << 16) | opcode) + payload)

    def events(self):
        while True:
            while len(self.buffer) >= 8:
                object_id, word = struct.unpack_from("<II", self.buffer)
                size = word >> 16
                if len(self.buffer) < size:
                    break
                payload, self.buffer = self.buffer[8:size], self.buffer[size:]
                yield object_id, word & 0xFFFF, payload
            chunk = self.socket.recv(65536)
            if not chunk:
                raise ConnectionError("the compositor closed the connection")
            self.buffer += chunk


def _read_string(payload, offset):
    (length,) = struct.unpack_from("<I", payload, offset)
    text = payload[offset + 4:offset + 4 + length - 1].decode()
    return text, offset + 4 + length + (-length % 4)


def request_token(app_id="com.quenby.zarnova"):
    """A fresh token, or None when the compositor offers no xdg-activation."""
    display, registry, done, activation, token = 1, 2, 3, 4, 5
    bound = False
    wayland = _Connection()
    wayland.send(display, 1, struct.pack("<I", registry))  # wl_display.get_registry
    wayland.send(display, 0, struct.pack("<I", done))      # wl_display.sync
    for object_id, opcode, payload in wayland.events():
        if object_id == registry and opcode == 0:           # wl_registry.global
            (name,) = struct.unpack_from("<I", payload)
            interface, _ = _read_string(payload, 4)
            if interface == "xdg_activation_v1":
                wayland.send(registry, 0, struct.pack("<I", name) + _string(interface) + struct.pack("<II", 1, activation))
                wayland.send(activation, 1, struct.pack("<I", token))  # get_activation_token
                wayland.send(token, 1, _string(app_id))                 # set_app_id
                wayland.send(token, 3)                                   # commit
                bound = True
        elif object_id == done and not bound:               # wl_callback.done: every global listed
            return None
        elif object_id == display and opcode == 0:          # wl_display.error
            raise ConnectionError("the compositor refused a request: " + _read_string(payload, 8)[0])
        elif object_id == token and opcode == 0:            # xdg_activation_token_v1.done
            return _read_string(payload, 0)[0]
