/* The practical floor for one tool run: replays recorded SOAP requests over kept-alive
 * loopback sockets, one socket per service path as the tool opens them, reading each answer
 * by its Content-Length.
 *   replay PORT PATH ACTION BODYFILE [PATH ACTION BODYFILE]...   */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#define MAX_PATHS 16

/* Seeks to the end to learn the size, then reads the file in one go. The extra byte keeps the
   allocation non-zero for an empty file, so NULL means failure there too. The caller frees the
   result. */
static char* read_file(const char* name, long* size) {
  FILE* f = fopen(name, "rb");
  if (!f) return NULL;
  fseek(f, 0, SEEK_END);
  *size = ftell(f);
  fseek(f, 0, SEEK_SET);
  char* data = malloc((size_t)*size + 1);
  if (data && fread(data, 1, (size_t)*size, f) != (size_t)*size) {
    free(data);
    data = NULL;
  }
  fclose(f);
  return data;
}

static int open_socket(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in a;
  memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_port = htons((unsigned short)port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int one = 1;
  /* Each request goes out as two writes, head then body. Without TCP_NODELAY the kernel could hold
     back a small body until the head is acknowledged, and that delay would end up in the measured
     time. */
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (connect(fd, (struct sockaddr*)&a, sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

/* Reads one answer: the head up to the blank line, then Content-Length bytes. */
static int read_answer(int fd) {
  /* One byte stays free for the terminator that strstr needs. A head that fills the buffer makes
     the next read ask for 0 bytes, which returns 0 and ends in -1. */
  static char buf[1 << 16];
  size_t have = 0;
  char* end = NULL;
  while (!end) {
    ssize_t n = read(fd, buf + have, sizeof buf - 1 - have);
    if (n <= 0) return -1;
    have += (size_t)n;
    buf[have] = '\0';
    end = strstr(buf, "\r\n\r\n");
  }
  const char* cl = strcasestr(buf, "\r\nContent-Length:");
  long length = cl ? strtol(cl + 17, NULL, 10) : 0;
  /* Body bytes that came along with the head count already: with 300 bytes read and a head of 200,
     body starts at 100. The loop below may overwrite buf because the length is parsed by then. */
  long body = (long)have - (long)(end + 4 - buf);
  while (body < length) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return -1;
    body += n;
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 5 || (argc - 2) % 3 != 0) {
    fprintf(stderr, "usage: replay PORT PATH ACTION BODYFILE...\n");
    return 2;
  }
  int port = atoi(argv[1]);
  const char* paths[MAX_PATHS];
  int fds[MAX_PATHS], npaths = 0;
  for (int i = 2; i < argc; i += 3) {
    /* Stops at the path's earlier slot, or at npaths for a new path, which gets -1 until its
       socket is opened. */
    int k = 0;
    while (k < npaths && strcmp(paths[k], argv[i]) != 0) ++k;
    if (k == npaths) {
      if (npaths == MAX_PATHS) return 2;
      paths[npaths] = argv[i];
      fds[npaths++] = -1;
    }
    if (fds[k] < 0 && (fds[k] = open_socket(port)) < 0) {
      perror("connect");
      return 1;
    }
    long size = 0;
    char* body = read_file(argv[i + 2], &size);
    if (!body) {
      perror(argv[i + 2]);
      return 2;
    }
    char head[1024];
    int n = snprintf(head, sizeof head,
                     "POST %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUser-Agent: replay\r\nConnection: Keep-Alive\r\n"
                     "SOAPAction: \"%s\"\r\nContent-Type: text/xml\r\nContent-Length: %ld\r\n\r\n",
                     argv[i], port, argv[i + 1], size);
    if (write(fds[k], head, (size_t)n) != n || write(fds[k], body, (size_t)size) != size) return 1;
    free(body);
    /* The answer is drained before the next request, or its leftover bytes would be read as the
       head of the next answer on this socket. */
    if (read_answer(fds[k]) != 0) {
      fprintf(stderr, "no answer\n");
      return 1;
    }
  }
  for (int k = 0; k < npaths; ++k) close(fds[k]);
  return 0;
}
