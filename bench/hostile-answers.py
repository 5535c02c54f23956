#!/usr/bin/env python3
"""What a costly answer costs: serves each shape of a hostile or faulty kernel's GetVariable answer
on loopback and runs `zelcall IZELVariableManager GetVariable VariableID=1` against it under
/usr/bin/time, printing the body's size beside the call's peak resident memory, CPU time, exit
code and the first words of its message.

    bench/hostile-answers.py [ZELCALL] [SHAPE...]

ZELCALL defaults to build/tools/zelcall; run it with an older build's zelcall for a before/after.
SHAPE names pick rows (default: all). Each call may take at most 4 GiB of address space and two
minutes; what it prints is discarded (a result is reported as one)."""
import os
import resource
import socket
import subprocess
import sys
import threading

ENV = ('<?xml version="1.0" encoding="utf-8"?>\n<SOAP-ENV:Envelope '
       'xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" xmlns:xsd="http://www.w3.org/2001/XMLSchema" '
       'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
       'xmlns:SOAP-ENC="http://schemas.xmlsoap.org/soap/encoding/">')
BODY = ('<SOAP-ENV:Body SOAP-ENV:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/" '
        'xmlns:NS2="urn:UZELTypes"><NS1:GetVariableResponse xmlns:NS1="urn:UZELTypes-IZELVariableManager">')


def answer(result, beside="", body_attrs=""):
    body = BODY.replace('xmlns:NS2="urn:UZELTypes"', 'xmlns:NS2="urn:UZELTypes"' + body_attrs)
    return (ENV + body + result + "</NS1:GetVariableResponse>" + beside + "</SOAP-ENV:Body></SOAP-ENV:Envelope>").encode()


def refs_to_big_string(count):
    items = "".join('<item href="#2"/>' for _ in range(count))
    return answer('<return href="#1"/>',
                  '<NS2:TZELVariable id="1"><VariableID>1</VariableID><VariableValue>'
                  '<ValueArray xsi:type="SOAP-ENC:Array">' + items + '</ValueArray></VariableValue></NS2:TZELVariable>'
                  '<NS2:TZELVarValue id="2"><ValueString>' + "x" * 1_000_000 + '</ValueString></NS2:TZELVarValue>')


def ids(count, declarations=0):
    decls = "".join(f' xmlns:p{i}="urn:p{i}"' for i in range(declarations))
    kept = "".join(f'<NS2:TZELVarValue id="{i + 10}"><ValueInteger>{i}</ValueInteger></NS2:TZELVarValue>' for i in range(count))
    return answer('<return><VariableID>1</VariableID></return>', kept, decls)


def nested(depth, attrs):
    return answer('<return><VariableID>1</VariableID></return>',
                  f"<Other{attrs}>" + "<e>" * depth + "</e>" * depth + "</Other>")


def many_attributes(count, declarations):
    attrs = "".join((f' xmlns:p{i}="u"' if declarations else f' a{i}="1"') for i in range(count))
    return answer('<return><VariableID>1</VariableID></return>', f"<Other{attrs}/>")


def scope_and_prefixed(declarations, attributes):
    decls = "".join(f' xmlns:p{i}="urn:p{i}"' for i in range(declarations))
    attrs = "".join(f' p0:a{i}="1"' for i in range(attributes))
    return answer('<return><VariableID>1</VariableID></return>', f"<Other{attrs}/>", decls)


def big_fault(count):
    return (ENV + "<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>x</faultstring>"
            "<detail>" + "<e/>" * count + "</detail></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>").encode()


SHAPES = {
    "refs-400": lambda: refs_to_big_string(400),
    "refs-5000": lambda: refs_to_big_string(5000),
    "ids-5000-decls-1000": lambda: ids(5000, 1000),
    "ids-1M": lambda: ids(1_000_000),
    "id-9999999": lambda: answer('<return><VariableID>1</VariableID></return>',
                                 '<NS2:TZELVarValue id="9999998"/><NS2:TZELVarValue id="9999999"/>'),
    "attributes-10M": lambda: many_attributes(10_000_000, False),
    "declarations-5M": lambda: many_attributes(5_000_000, True),
    "scope-100k-prefixed-1M": lambda: scope_and_prefixed(100_000, 1_000_000),
    "nesting-5M-ignored": lambda: nested(5_000_000, ""),
    "nesting-5M-id": lambda: nested(5_000_000, ' id="77"'),
    "fault-detail-5M": lambda: big_fault(5_000_000),
    "white-space-256M": None,  # chunked, never a '<'
}


def serve(listener, body):
    conn, _ = listener.accept()
    with conn:
        data = b""
        while b"\r\n\r\n" not in data:
            data += conn.recv(65536)
        head, rest = data.split(b"\r\n\r\n", 1)
        length = 0
        for line in head.split(b"\r\n"):
            if line.lower().startswith(b"content-length:"):
                length = int(line.split(b":")[1])
        while len(rest) < length:
            rest += conn.recv(65536)
        try:
            if body is None:
                head = (ENV + "<SOAP-ENV:Body><x>").encode()
                conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n" +
                             b"%x\r\n" % len(head) + head + b"\r\n")
                chunk = b" " * (1 << 20)
                frame = b"%x\r\n" % len(chunk) + chunk + b"\r\n"
                for _ in range(300):
                    conn.sendall(frame)
            else:
                conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: %d\r\n\r\n" % len(body) + body)
        except OSError:
            pass


def cap():
    resource.setrlimit(resource.RLIMIT_AS, (4 << 30, 4 << 30))


def main():
    args = sys.argv[1:]
    zelcall = args.pop(0) if args and os.path.sep in args[0] else os.path.join(
        os.path.dirname(__file__), "..", "build", "tools", "zelcall")
    names = args or list(SHAPES)
    print(f"{'shape':26} {'body':>10} {'peak RSS':>10} {'CPU s':>7} exit  message")
    for name in names:
        make = SHAPES[name]
        body = make() if make else None
        size = f"{len(body) / 1e6:.2f} MB" if body else "256 MiB+"
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        port = listener.getsockname()[1]
        server = threading.Thread(target=serve, args=(listener, body), daemon=True)
        server.start()
        try:
            run = subprocess.run(["/usr/bin/time", "-f", "TIME %M %U %S", zelcall, "-P", str(port), "--timeout", "60",
                                  "IZELVariableManager", "GetVariable", "VariableID=1"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, errors="replace",
                                 timeout=120, preexec_fn=cap)
        except subprocess.TimeoutExpired:
            print(f"{name:26} {size:>10} {'':>10} {'':>7} {'':>4}  still running after 120 s", flush=True)
            listener.close()
            continue
        listener.close()
        lines = run.stderr.strip().splitlines()
        stats = next(l for l in reversed(lines) if l.startswith("TIME ")).split()
        message = next((l for l in lines if not l.startswith("TIME ") and not l.startswith("Command ")),
                       "a result" if run.returncode == 0 else "")
        rss_mb = int(stats[1]) / 1024
        cpu = float(stats[2]) + float(stats[3])
        print(f"{name:26} {size:>10} {rss_mb:>7.0f} MB {cpu:>7.2f} {run.returncode:>4}  {message[:90]}", flush=True)


if __name__ == "__main__":
    main()
