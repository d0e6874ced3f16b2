/* <errno.h> of the freestanding stand-in (see ../libc.c): fopen sets errno
 * to the system call's error number, which strerror names. */
#ifndef COSDF_FREESTANDING_ERRNO_H
#define COSDF_FREESTANDING_ERRNO_H

extern int errno;

#endif
